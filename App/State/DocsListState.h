#pragma once

#include "App/State/SectionState.h"
#include "ZuvexCore/Cabinet/ProjectDoc.h"
#include "ZuvexCore/Relay/RelayProject.h"

#include <QList>

#include <optional>

namespace zuvex {

//! A project's documents as the console lists them, without pixels.
class DocsListState final : public SectionState
{
    Q_OBJECT

public:
    //! `store` is borrowed.
    DocsListState(RelayStore* store, RelayProject project, QObject* parent = nullptr);

    const RelayProject& project() const { return m_project; }
    //! Until a read ended; a later read shows it again.
    bool loading() const { return m_read.pending(); }
    //! Why the last read failed; the list it kept stays hidden meanwhile.
    const std::optional<QString>& failure() const { return m_read.failure(); }
    const QList<ProjectDoc>& docs() const { return m_docs; }

    //! The list anew; a newer read wins over an older one.
    QCoro::Task<void> load();
    //! Another project's documents are read anew; the same project's record only replaces it.
    void setProject(RelayProject project);

private:
    RelayProject m_project;
    QList<ProjectDoc> m_docs;
    SectionCall m_read;
};

} // namespace zuvex
