#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! A question the owner has to settle, with the options offered and, once settled, the answer.
struct Decision
{
    QString id;
    QString projectId;
    QString title;
    QString dueText; // shown as is
    QString why;
    QString details;
    QList<QString> options;
    bool urgent = false;
    bool answered = false; // open while false
    std::optional<QString> answer;
};
BOOST_DESCRIBE_STRUCT(Decision, (), (id, projectId, title, dueText, why, details, options, urgent, answered, answer))

} // namespace zuvex::V2
