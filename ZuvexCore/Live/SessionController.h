#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace zuvex {

//! The live engine behind one open chat.
class SessionController final : public QObject
{
    Q_OBJECT

public:
    //! The agent's turn has ended.
    struct Finish
    {
        QString sessionId;
        //! The chat's title, or "Разговор" without one.
        QString title;
        //! How the turn ended, in one line.
        QString summary;
        //! The turn ended with an error event.
        bool failed = false;

        bool operator==(const Finish&) const = default;
    };

    //! The agent waits for the user: a permission request or a question.
    struct Attention
    {
        enum class Kind { question, permission };

        QString sessionId;
        QString title;
        Kind kind = Kind::question;
        //! The request to answer.
        QString requestId;
        //! The question, or the tool the agent wants to use.
        QString text;
        //! The answer labels of a question, in order; empty for a permission request.
        QStringList options;

        bool operator==(const Attention&) const = default;
    };
};

} // namespace zuvex
