#pragma once

#include "App/State/GithubState.h"
#include "ZuvexCore/Cabinet/GithubLink.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace zuvex {

class BusySpinner;
class KitLabel;
class RelayStore;
class SecretField;
class ZuvexButton;

//! The cabinet section that links the console to the owner's GitHub account by a personal access
//! token. The token goes only to the console: it is typed masked, never shown again, and the
//! field empties once the console took it.
class GithubSection final : public QWidget
{
    Q_OBJECT

public:
    //! GitHub's page where personal access tokens are made.
    static const QString tokenPage;

    explicit GithubSection(RelayStore* store, QWidget* parent = nullptr);

    //! The row's title and subtitle of a link.
    static QString title(const GithubLink& link);
    static QString scopesLine(const GithubLink& link);

    GithubState* state() const { return m_state; }
    bool loading() const { return m_state->loading(); }

private:
    void refresh();

    GithubState* m_state;
    std::optional<GithubLink> m_shownLink;

    BusySpinner* m_busy;
    QWidget* m_linked;
    QWidget* m_form;
    SecretField* m_token;
    ZuvexButton* m_linkButton;
    KitLabel* m_failureLine;
};

} // namespace zuvex
