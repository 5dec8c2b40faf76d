#pragma once

#include "ZuvexCore/Cabinet/GithubLink.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;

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
    //! What a link attempt says when there is no console to send the token to.
    static const QString noConnection;

    explicit GithubSection(RelayStore* store, QWidget* parent = nullptr);

    //! The row's title and subtitle of a link.
    static QString title(const GithubLink& link);
    static QString scopesLine(const GithubLink& link);

    const std::optional<GithubLink>& link() const { return m_link; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& failure() const { return m_failure; }

    //! Reads the link; any failure reads as no link. Never throws.
    QCoro::Task<void> load();
    QCoro::Task<void> linkToken();
    QCoro::Task<void> unlink();

private:
    static QCoro::Task<void> runLoad(QPointer<GithubSection> self);
    static QCoro::Task<void> runLink(QPointer<GithubSection> self);
    static QCoro::Task<void> runUnlink(QPointer<GithubSection> self);
    void refresh();

    QPointer<RelayStore> m_store;
    std::optional<GithubLink> m_link;
    bool m_loading = true;
    std::optional<QString> m_failure;
    std::optional<GithubLink> m_shownLink;

    BusySpinner* m_busy;
    QWidget* m_linked;
    QWidget* m_form;
    SecretField* m_token;
    ZuvexButton* m_linkButton;
    KitLabel* m_failureLine;
};

} // namespace zuvex
