#pragma once

#include <QLoggingCategory>
#include <QString>

namespace zuvex {

//! The application's diagnostic log ("zuvex.feed"): streams, controllers and the console client.
//! Never log a token, password, one-time code, key or message body here.
Q_DECLARE_LOGGING_CATEGORY(feedLog)
//! What the keychain and the credentials vault did ("zuvex.keychain"); never what they hold.
Q_DECLARE_LOGGING_CATEGORY(keychainLog)
//! Notifications posted, withdrawn and answered ("zuvex.notifications").
Q_DECLARE_LOGGING_CATEGORY(notificationLog)
//! The workspace's tabs and tab sets ("zuvex.workspace").
Q_DECLARE_LOGGING_CATEGORY(workspaceLog)

//! Writes one line to the feed log at the informational level.
void feedLog(const QString& line);
//! Writes one line to the feed log at the error level.
void feedLogError(const QString& line);
//! Writes one line at `level`; a level the log does not record costs nothing more.
void feedLog(const QString& line, QtMsgType level);

} // namespace zuvex
