#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The reply template of an answerable push: the answer is posted to `path` with `body` plus
//! one member, named by `optionField` for a picked option or by `textField` for typed text.
struct PushReply
{
    QString path;
    QMap<QString, QString> body;
    std::optional<QString> optionField = {};
    std::optional<QList<QString>> values = {}; // by option position, from 0
    std::optional<QString> textField = {};
};
BOOST_DESCRIBE_STRUCT(PushReply, (), (path, body, optionField, values, textField))

} // namespace zuvex::V2
