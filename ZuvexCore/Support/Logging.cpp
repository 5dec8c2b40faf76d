#include "ZuvexCore/Support/Logging.h"

namespace zuvex {

Q_LOGGING_CATEGORY(feedLog, "zuvex.feed")

} // namespace zuvex
