#pragma once

#include <QLoggingCategory>
#include <QString>

namespace zuvex {

//! The application's diagnostic log ("zuvex.feed"): streams, controllers and the console client.
//! Never log a token, password, one-time code, key or message body here.
Q_DECLARE_LOGGING_CATEGORY(feedLog)

//! Writes one line to the feed log at the informational level.
void feedLog(const QString& line);
//! Writes one line to the feed log at the error level.
void feedLogError(const QString& line);
//! Writes one line at `level`; a level the log does not record costs nothing more.
void feedLog(const QString& line, QtMsgType level);

} // namespace zuvex
