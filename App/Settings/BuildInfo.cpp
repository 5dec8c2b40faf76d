#include "App/Settings/Updater.h"

using namespace Qt::StringLiterals;

namespace zuvex {

BuildInfo BuildInfo::application()
{
    // From the build's configuration; an empty value is an absent one.
    const auto given = [](const char* text) {
        const QString value = QString::fromUtf8(text);
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    };
    return BuildInfo{given(ZUVEX_VERSION), given(ZUVEX_BUILD_NUMBER), QString::fromUtf8(ZUVEX_UPDATE_FEED)};
}

} // namespace zuvex
