/*
 * Builds a heading and a column of bars from one usage snapshot; nothing updates them later, so
 * fresh usage needs a new widget.
 */
#include "App/Cabinet/ChatGPTLimits.h"

#include "App/Cabinet/LimitBar.h"
#include "App/Kit/SettingsBlocks.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

ChatGPTLimits::ChatGPTLimits(ChatGPTUsage usage, QString heading, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"chatgptLimits"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new GroupTitle(headingText(usage, heading), this));
    for (const SubscriptionWindow& window : usage.windows)
        layout->addWidget(new LimitBar(window.title(), window.usedPercent, window.resetDate(), this));
}

QString ChatGPTLimits::headingText(const ChatGPTUsage& usage, const QString& heading)
{
    if (!usage.plan)
        return heading;
    // Heading "ChatGPT" with plan "plus" gives "ChatGPT · plus"; the check above tests presence,
    // not emptiness.
    return heading + u" · "_s + *usage.plan;
}

} // namespace zuvex
