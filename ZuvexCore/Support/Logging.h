#pragma once

#include <QLoggingCategory>

namespace zuvex {

//! The application's diagnostic log ("zuvex.feed"): streams, controllers and the console client.
//! Never log a token, password, one-time code, key or message body here.
Q_DECLARE_LOGGING_CATEGORY(feedLog)

} // namespace zuvex
