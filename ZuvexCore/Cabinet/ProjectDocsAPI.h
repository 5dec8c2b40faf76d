#pragma once

#include "ZuvexCore/Cabinet/ProjectDoc.h"
#include "ZuvexCore/Relay/RelaySession.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace zuvex {

class RelayAPI;

//! The calls of a project's documents and its memory document.
class ProjectDocsAPI
{
public:
    ProjectDocsAPI() = delete;

    static QCoro::Task<QList<ProjectDoc>> docs(RelayAPI& api, QString projectId);
    //! A document's text by its `rel`; empty when the answer has none.
    static QCoro::Task<QString> doc(RelayAPI& api, QString projectId, QString rel);
    static QCoro::Task<void> saveDoc(RelayAPI& api, QString projectId, QString rel, QString text);
    static QCoro::Task<QString> memory(RelayAPI& api, QString projectId);
    static QCoro::Task<void> saveMemory(RelayAPI& api, QString projectId, QString text);
    //! Asks an agent to review the memory document; the chat it runs in.
    static QCoro::Task<RelaySession> reviewMemory(RelayAPI& api, QString projectId);
};

} // namespace zuvex
