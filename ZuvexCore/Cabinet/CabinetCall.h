#pragma once

#include "ZuvexCore/Relay/JSONValue.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

namespace zuvex {

class RelayAPI;

//! What several cabinet calls share beyond the client's generic operations.
namespace cabinet {

//! Texts as one JSON array member of a request body.
JSONValue textArray(const QList<QString>& texts);
//! The body of a 2xx answer to a GET of one file, as received.
QCoro::Task<QByteArray> fileBytes(RelayAPI& api, QString path, QString filePath);

} // namespace cabinet

} // namespace zuvex
