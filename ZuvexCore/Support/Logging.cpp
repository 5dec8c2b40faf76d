/*
 * Defines the log categories and the plain-line helpers for the feed log. The two one-argument
 * calls hand a fixed level to the overload that takes one, which asks the category whether that
 * level is on before it builds a message.
 */
#include "ZuvexCore/Support/Logging.h"

namespace zuvex {

Q_LOGGING_CATEGORY(feedLog, "zuvex.feed")
Q_LOGGING_CATEGORY(keychainLog, "zuvex.keychain")
Q_LOGGING_CATEGORY(notificationLog, "zuvex.notifications")
Q_LOGGING_CATEGORY(workspaceLog, "zuvex.workspace")

void feedLog(const QString& line)
{
    feedLog(line, QtInfoMsg);
}

void feedLogError(const QString& line)
{
    feedLog(line, QtCriticalMsg);
}

void feedLog(const QString& line, QtMsgType level)
{
    // Without arguments, feedLog() is the category accessor that the macro defines, not one of the
    // line writers; noquote() below keeps the line free of added quotation marks.
    const QLoggingCategory& category = feedLog();
    switch (level) {
    case QtDebugMsg:
        if (category.isDebugEnabled())
            QMessageLogger(nullptr, 0, nullptr, category.categoryName()).debug().noquote() << line;
        break;
    case QtInfoMsg:
        if (category.isInfoEnabled())
            QMessageLogger(nullptr, 0, nullptr, category.categoryName()).info().noquote() << line;
        break;
    case QtWarningMsg:
        if (category.isWarningEnabled())
            QMessageLogger(nullptr, 0, nullptr, category.categoryName()).warning().noquote() << line;
        break;
    case QtCriticalMsg:
    case QtFatalMsg: // a log line never ends the process
        if (category.isCriticalEnabled())
            QMessageLogger(nullptr, 0, nullptr, category.categoryName()).critical().noquote() << line;
        break;
    }
}

} // namespace zuvex
