#include "App/Cabinet/BillingSection.h"

#include "App/Cabinet/SectionParts.h"
#include "App/Kit/Card.h"
#include "App/Kit/ConfirmDialog.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/LayoutRows.h"
#include "App/Kit/RichText.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/SettingsBlocks.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

constexpr double kTitle3Size = 15;
constexpr double kHeadlineSize = 13;
constexpr int kCardWidth = 620;

//! One plan the account can move to, as a card; the current one is outlined.
QWidget* planRow(const BillingPlan& plan, bool chosen, std::function<void()> choose)
{
    auto* card = new Card;
    card->setObjectName(u"planRow"_s);
    card->setSelected(chosen);
    card->setMaximumWidth(kCardWidth);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* title = new KitLabel(plan.title, Theme::font(kHeadlineSize, QFont::DemiBold));
    title->setObjectName(u"planTitle"_s);
    header->addWidget(title, 1, Qt::AlignBaseline);
    // Qt 6.4 cannot ask for tabular figures; the interface face draws digits of one width.
    auto* price =
        new KitLabel(BillingSection::priceText(plan.price) + u" ₽"_s, Theme::font(kTitle3Size, QFont::DemiBold));
    price->setObjectName(u"planPrice"_s);
    price->setWordWrap(false);
    header->addWidget(price, 0, Qt::AlignBaseline);
    auto* perMonth = new KitLabel(u"в месяц"_s, Theme::font(Theme::captionSize), KitLabel::Ink::tertiary);
    perMonth->setWordWrap(false);
    header->addWidget(perMonth, 0, Qt::AlignBaseline);
    column->addLayout(header);

    if (plan.note && !plan.note->isEmpty()) {
        auto* note = new KitLabel(*plan.note, Theme::font(Theme::calloutSize), KitLabel::Ink::secondary);
        note->setObjectName(u"planNote"_s);
        column->addWidget(note);
    }
    if (plan.features && !plan.features->isEmpty()) {
        auto* features = new QVBoxLayout;
        features->setSpacing(4);
        for (const QString& feature : *plan.features) {
            auto* line = new QHBoxLayout;
            line->setSpacing(8);
            line->addWidget(new KitLabel(symbolGlyph(u"checkmark"), symbolFont(Theme::caption2Size + 2),
                                         KitLabel::Ink::accent),
                            0, Qt::AlignTop);
            auto* text = new KitLabel(feature, Theme::font(Theme::calloutSize), KitLabel::Ink::secondary);
            text->setObjectName(u"planFeature"_s);
            line->addWidget(text, 1);
            features->addLayout(line);
        }
        column->addLayout(features);
    }

    auto* action = new QHBoxLayout;
    if (chosen) {
        auto* yours = new KitLabel(u"ваш тариф"_s, Theme::font(Theme::captionSize, QFont::DemiBold),
                                   KitLabel::Ink::accentInk);
        yours->setObjectName(u"planChosen"_s);
        yours->setWordWrap(false);
        action->addWidget(yours);
    } else {
        auto* go = new ZuvexButton(ZuvexButton::Kind::bordered, u"Перейти"_s);
        go->setObjectName(u"planChoose"_s);
        QObject::connect(go, &QPushButton::clicked, go, std::move(choose));
        action->addWidget(go);
    }
    action->addStretch(1);
    column->addLayout(action);
    return card;
}

} // namespace

QString BillingSection::priceText(qint64 price)
{
    return QLocale().toString(price);
}

QString BillingSection::planLine(const BillingStatus& status)
{
    if (!status.plan)
        return u"Тариф не выбран"_s;
    if (!status.price)
        return *status.plan;
    return *status.plan + u" · "_s + priceText(*status.price) + u" ₽ в месяц"_s;
}

std::optional<QUrl> BillingSection::payPage(const BillingStatus& status)
{
    if (!status.payUrl || !RichText::isWebLink(*status.payUrl))
        return std::nullopt;
    return QUrl(*status.payUrl, QUrl::StrictMode);
}

QString BillingSection::declareTitle(const BillingStatus& status)
{
    return status.trustPending ? u"Оплата уже заявлена"_s : u"Я оплатил"_s;
}

BillingSection::BillingSection(RelayStore* store, QWidget* parent)
    : QWidget(parent), m_state(new BillingState(store, this))
{
    setObjectName(u"billingSection"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new SectionBody;
    outer->addWidget(body);

    m_busy = new BusySpinner;
    body->addWidget(m_busy);

    m_card = new Card;
    m_card->setObjectName(u"statusCard"_s);
    m_card->setMaximumWidth(kCardWidth);
    auto* card = new QVBoxLayout(m_card);
    card->setContentsMargins(16, 16, 16, 16);
    card->setSpacing(10);
    m_planLine = new KitLabel(QString(), Theme::font(kTitle3Size, QFont::DemiBold));
    m_planLine->setObjectName(u"planLine"_s);
    card->addWidget(m_planLine);
    m_summary = new KitLabel(QString(), Theme::font(Theme::calloutSize), KitLabel::Ink::secondary);
    m_summary->setObjectName(u"summary"_s);
    card->addWidget(m_summary);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    m_pay = new ZuvexButton(ZuvexButton::Kind::primary, u"Оплатить"_s);
    m_pay->setObjectName(u"pay"_s);
    m_pay->setSymbol(symbolGlyph(u"creditcard"));
    connect(m_pay, &QPushButton::clicked, this, [this] {
        const std::optional<BillingStatus>& billing = m_state->billing();
        if (const std::optional<QUrl> page = billing ? payPage(*billing) : std::nullopt)
            openInBrowser(page->toString(QUrl::FullyEncoded));
    });
    controls->addWidget(m_pay);
    m_declare = new ZuvexButton(ZuvexButton::Kind::bordered, u"Я оплатил"_s);
    m_declare->setObjectName(u"declare"_s);
    connect(m_declare, &QPushButton::clicked, this, &BillingSection::askDeclare);
    controls->addWidget(m_declare);
    controls->addStretch(1);
    card->addLayout(controls);
    body->addWidget(m_card);

    // A lead for each state, so that no state reads as a blank page.
    m_statusLead = new SectionLead(u"Тариф, срок оплаты и сверку платежа ведёт сервер, и только он решает, что будет, "
                                   u"когда оплаченный срок выйдет."_s);
    m_statusLead->setObjectName(u"statusLead"_s);
    body->addWidget(m_statusLead);

    // The title with 6 points of extra room above it.
    m_plansTitle = new QWidget;
    m_plansTitle->setObjectName(u"plansTitle"_s);
    auto* titleLayout = new QVBoxLayout(m_plansTitle);
    titleLayout->setContentsMargins(0, 6, 0, 0);
    titleLayout->addWidget(new GroupTitle(u"Тарифы"_s));
    body->addWidget(m_plansTitle);
    m_planList = new QWidget;
    m_planRows = new QVBoxLayout(m_planList);
    m_planRows->setContentsMargins(0, 0, 0, 0);
    m_planRows->setSpacing(14);
    body->addWidget(m_planList);

    m_noStatusLead = new SectionLead(QString());
    m_noStatusLead->setObjectName(u"noStatusLead"_s);
    body->addWidget(m_noStatusLead);

    m_failureLine = failureLine(Theme::calloutSize);
    body->addWidget(m_failureLine);
    connect(m_state, &SectionState::changed, this, &BillingSection::refresh);
    refresh();
    onFirstShow(this, [this] {
        QCoro::Task<void> task = m_state->load();
        Q_UNUSED(task);
    });
}

void BillingSection::askDeclare()
{
    m_declaring = true;
    auto* dialog = new ConfirmDialog(u"Отметить оплату?"_s,
                                     u"Сервер получит отметку об оплате и сверит её с платежом. Пока идёт сверка, "
                                     u"отмечать ещё раз не нужно."_s,
                                     u"Отметить"_s, this);
    dialog->setObjectName(u"declareConfirm"_s);
    connect(dialog, &QDialog::accepted, this, [this] {
        QCoro::Task<void> task = m_state->declare();
        Q_UNUSED(task);
    });
    connect(dialog, &QDialog::finished, this, [this] { m_declaring = false; });
    dialog->open();
}

void BillingSection::askSwitch(const BillingPlan& plan)
{
    m_switching = plan;
    auto* dialog = new ConfirmDialog(
        u"Сменить тариф?"_s,
        u"Тариф сменится сразу, оплата при этом не двигается: следующий платёж будет по новой цене."_s,
        u"Перейти"_s, this);
    dialog->setObjectName(u"switchConfirm"_s);
    connect(dialog, &QDialog::accepted, this, [this] {
        if (!m_switching)
            return;
        const BillingPlan plan = *std::exchange(m_switching, std::nullopt);
        QCoro::Task<void> task = m_state->switchPlan(plan);
        Q_UNUSED(task);
    });
    connect(dialog, &QDialog::finished, this, [this] { m_switching.reset(); });
    dialog->open();
}

void BillingSection::refresh()
{
    const bool loading = m_state->loading();
    const bool hasStatus = m_state->hasStatus();
    const std::optional<BillingStatus>& billing = m_state->billing();
    m_busy->setVisible(loading);
    m_card->setVisible(hasStatus);
    m_statusLead->setVisible(hasStatus);
    m_noStatusLead->label()->setText(m_state->reachable()
                                         ? u"Этот кабинет вне подписки: сервер не ведёт для него тариф, платить здесь "
                                           u"не за что."_s
                                         : u"Тариф и оплата появятся здесь, когда устройство войдёт на сервер."_s);
    m_noStatusLead->setVisible(!loading && !billing);
    if (billing) {
        const BillingStatus::State summary = billing->state();
        m_planLine->setText(planLine(*billing));
        m_summary->setText(summary.text);
        switch (summary.level) {
        case BillingStatus::Level::calm: m_summary->setStateInk(std::nullopt); break;
        case BillingStatus::Level::warning: m_summary->setStateInk(KitLabel::Ink::warning); break;
        case BillingStatus::Level::alarm: m_summary->setStateInk(KitLabel::Ink::danger); break;
        }
        m_pay->setVisible(payPage(*billing).has_value());
        m_declare->setVisible(billing->plan.has_value());
        m_declare->setText(declareTitle(*billing));
        m_declare->setEnabled(!billing->trustPending);
    }
    const bool showPlans = m_state->showsPlans();
    m_plansTitle->setVisible(showPlans);
    m_planList->setVisible(showPlans);
    if (showPlans && (m_shownPlans != m_state->plans() || m_shownCurrent != m_state->current()))
        rebuildPlans();
    showFailure(m_failureLine, m_state->failure());
}

void BillingSection::rebuildPlans()
{
    m_shownPlans = m_state->plans();
    m_shownCurrent = m_state->current();
    clearRows(m_planRows);
    for (const BillingPlan& plan : std::as_const(m_shownPlans)) {
        const bool chosen = m_shownCurrent && *m_shownCurrent == plan.id;
        m_planRows->addWidget(planRow(plan, chosen, [this, plan] { askSwitch(plan); }));
    }
}

} // namespace zuvex
