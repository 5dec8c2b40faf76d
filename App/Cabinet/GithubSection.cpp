#include "App/Cabinet/GithubSection.h"

#include "App/Cabinet/SectionParts.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/Look.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "ZuvexCore/Cabinet/AccessAPI.h"
#include "ZuvexCore/Live/RelayStore.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

const QString GithubSection::tokenPage = u"https://github.com/settings/tokens"_s;
const QString GithubSection::noConnection = u"Нет связи с сервером — токен не отправлен"_s;

QString GithubSection::title(const GithubLink& link)
{
    return link.login.value_or(u"привязан"_s);
}

QString GithubSection::scopesLine(const GithubLink& link)
{
    return link.scopes.value_or(QList<QString>{}).join(u", "_s);
}

GithubSection::GithubSection(RelayStore* store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"githubSection"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new SectionBody;
    outer->addWidget(body);

    body->addWidget(new SectionLead(u"Токен доступа к вашим репозиториям. С ним агент может завести репозиторий для "
                                    u"нового проекта и отправлять туда работу."_s));
    m_busy = new BusySpinner;
    body->addWidget(m_busy);

    m_linked = new QWidget;
    m_linked->setObjectName(u"linkedRow"_s);
    auto* linkedBox = new QVBoxLayout(m_linked);
    linkedBox->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_linked);

    m_form = new QWidget;
    m_form->setObjectName(u"tokenForm"_s);
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(6);
    form->addWidget(new KitLabel(u"Токен с правом repo"_s, Theme::font(Theme::captionSize), KitLabel::Ink::secondary));
    m_token = new SecretField(u"ghp_…"_s);
    m_token->setObjectName(u"token"_s);
    form->addWidget(m_token);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_linkButton = new ZuvexButton(ZuvexButton::Kind::primary, u"Привязать"_s);
    m_linkButton->setObjectName(u"link"_s);
    connect(m_linkButton, &QPushButton::clicked, this, [this] {
        QCoro::Task<void> task = linkToken();
        Q_UNUSED(task);
    });
    buttons->addWidget(m_linkButton);
    auto* where = new ZuvexButton(ZuvexButton::Kind::bordered, u"Где взять токен"_s);
    where->setObjectName(u"tokenHelp"_s);
    connect(where, &QPushButton::clicked, this, [] { openInBrowser(tokenPage); });
    buttons->addWidget(where);
    buttons->addStretch(1);
    form->addLayout(buttons);
    body->addWidget(m_form);
    connect(m_token, &SecretField::textChanged, this, [this] { m_linkButton->setEnabled(!m_token->text().isEmpty()); });
    m_linkButton->setEnabled(false);

    m_failureLine = failureLine(Theme::calloutSize);
    body->addWidget(m_failureLine);
    refresh();
    onFirstShow(this, [this] {
        QCoro::Task<void> task = load();
        Q_UNUSED(task);
    });
}

QCoro::Task<void> GithubSection::load()
{
    return runLoad(this);
}

QCoro::Task<void> GithubSection::linkToken()
{
    return runLink(this);
}

QCoro::Task<void> GithubSection::unlink()
{
    return runUnlink(this);
}

QCoro::Task<void> GithubSection::runLoad(QPointer<GithubSection> self)
{
    if (!self)
        co_return;
    self->m_loading = true;
    self->refresh();
    std::optional<GithubLink> link;
    if (const std::shared_ptr<RelayAPI> api = self->m_store ? self->m_store->api() : nullptr) {
        try {
            auto call = AccessAPI::github(*api);
            link = co_await call;
        } catch (...) {
            // An unreadable link state shows the form, as if nothing were linked.
        }
    }
    if (!self)
        co_return;
    self->m_link = std::move(link);
    self->m_loading = false;
    self->refresh();
}

QCoro::Task<void> GithubSection::runLink(QPointer<GithubSection> self)
{
    if (!self)
        co_return;
    self->m_failure.reset();
    self->refresh();
    const std::shared_ptr<RelayAPI> api = self->m_store ? self->m_store->api() : nullptr;
    if (!api) {
        // Nothing was sent, so nothing may look linked: the token stays for a later try.
        self->m_failure = noConnection;
        self->refresh();
        co_return;
    }
    const std::optional<QString> failed =
        co_await failureOf([&] { return AccessAPI::saveGithubToken(*api, self->m_token->text()); });
    if (!self)
        co_return;
    if (failed) {
        self->m_failure = failed;
        self->refresh();
        co_return;
    }
    self->m_token->clear();
    auto reload = runLoad(self);
    co_await reload;
}

QCoro::Task<void> GithubSection::runUnlink(QPointer<GithubSection> self)
{
    if (!self)
        co_return;
    if (const std::shared_ptr<RelayAPI> api = self->m_store ? self->m_store->api() : nullptr) {
        try {
            auto call = AccessAPI::forgetGithub(*api);
            co_await call;
        } catch (...) {
            // The reload shows the link as the console still has it.
        }
    }
    auto reload = runLoad(self);
    co_await reload;
}

void GithubSection::refresh()
{
    const bool linked = !m_loading && m_link && m_link->linked;
    m_busy->setVisible(m_loading);
    m_linked->setVisible(linked);
    m_form->setVisible(!m_loading && !linked);
    if (linked && m_shownLink != m_link) {
        m_shownLink = m_link;
        QLayout* box = m_linked->layout();
        while (QLayoutItem* item = box->takeAt(0)) {
            item->widget()->hide();
            item->widget()->deleteLater();
            delete item;
        }
        auto* unlinkButton = new QPushButton(u"Отвязать"_s);
        unlinkButton->setObjectName(u"unlink"_s);
        Look::follow(unlinkButton, [unlinkButton] { Theme::setTextColor(unlinkButton, Theme::tokens().danger); });
        connect(unlinkButton, &QPushButton::clicked, this, [this] {
            QCoro::Task<void> task = unlink();
            Q_UNUSED(task);
        });
        const QString scopes = scopesLine(*m_link);
        box->addWidget(new RowItem(std::nullopt, title(*m_link), scopes, u"привязан"_s, {},
                                   symbolGlyph(u"chevron.right"), unlinkButton));
    }
    showFailure(m_failureLine, m_failure);
}

} // namespace zuvex
