/*
 * Links and unlinks an access token, showing either a form to type it or a row for the existing
 * link. Typed text flows into the state at once, the buttons start the state's coroutines, and the
 * state's changed signal brings control back to refresh(), which sets visibility, the link button
 * and the failure line. The first load starts when the section is first shown.
 */
#include "App/Cabinet/GithubSection.h"

#include "App/Cabinet/SectionParts.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/LayoutRows.h"
#include "App/Kit/Look.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

const QString GithubSection::tokenPage = u"https://github.com/settings/tokens"_s;

// A link whose login is absent is titled with the word for "linked", so the row is not left
// without a title.
QString GithubSection::title(const GithubLink& link)
{
    return link.login.value_or(u"привязан"_s);
}

// Absent scopes and an empty list both give an empty string; the scopes repo and gist give "repo,
// gist".
QString GithubSection::scopesLine(const GithubLink& link)
{
    return link.scopes.value_or(QList<QString>{}).join(u", "_s);
}

GithubSection::GithubSection(RelayStore* store, QWidget* parent)
    : QWidget(parent), m_state(new GithubState(store, this))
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
    // No token is passed along: the state already holds it from the field's textChanged signal.
    connect(m_linkButton, &QPushButton::clicked, this, [this] {
        QCoro::Task<void> task = m_state->linkToken();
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
    // The state follows the field on each edit, which lets canLink() judge the current text when
    // refresh() asks.
    connect(m_token, &SecretField::textChanged, m_state, &GithubState::setToken);

    m_failureLine = failureLine(Theme::calloutSize);
    body->addWidget(m_failureLine);
    connect(m_state, &SectionState::changed, this, &GithubSection::refresh);
    refresh();
    onFirstShow(this, [this] {
        QCoro::Task<void> task = m_state->load();
        Q_UNUSED(task);
    });
}

// Runs on each change of the state and must bear repeated calls with nothing new. Spinner and
// linked row may show together, as a load does not hide a known link.
void GithubSection::refresh()
{
    const bool loading = m_state->loading();
    const bool linked = m_state->linked();
    m_busy->setVisible(loading);
    m_linked->setVisible(linked);
    // The form also stays hidden during a load, since the answer may be that a link exists.
    m_form->setVisible(!loading && !linked);
    // The field is the token's only editor; the state empties it once the console took the token.
    if (m_state->token().isEmpty() && !m_token->text().isEmpty())
        m_token->clear();
    m_linkButton->setEnabled(m_state->canLink());
    // The row is remade only for a link that differs from the one shown, so other changes leave
    // its button in place. After an unlink m_shownLink keeps its value; if an equal link comes
    // back, the hidden row still fits and is simply shown again.
    if (linked && m_shownLink != m_state->link()) {
        // This relies on linked() being true only when link() holds a value.
        const GithubLink& link = *m_state->link();
        m_shownLink = link;
        QLayout* box = m_linked->layout();
        // The former row has to go first, or the box would hold two links.
        clearRows(box);
        auto* unlinkButton = new QPushButton(u"Отвязать"_s);
        unlinkButton->setObjectName(u"unlink"_s);
        Look::follow(unlinkButton, [unlinkButton] { Theme::setTextColor(unlinkButton, Theme::tokens().danger); });
        connect(unlinkButton, &QPushButton::clicked, this, [this] {
            QCoro::Task<void> task = m_state->unlink();
            Q_UNUSED(task);
        });
        box->addWidget(new RowItem(std::nullopt, title(link), scopesLine(link), u"привязан"_s, {},
                                   symbolGlyph(u"chevron.right"), unlinkButton));
    }
    showFailure(m_failureLine, m_state->failure());
}

} // namespace zuvex
