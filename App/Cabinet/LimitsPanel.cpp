/*
 * Shows how much of each subscription's limits is used, in two stages: rows() turns the store's
 * usage and spend into a plain list of row descriptions, and rebuild() turns that list into
 * widgets. The store's two change signals rerun both stages and replace the old rows entirely. The
 * measuring flag therefore lives in the panel and not in the button, which is remade along with
 * the rows. Pressing the button starts a refresh whose results return through those same signals.
 */
#include "App/Cabinet/LimitsPanel.h"

#include "App/Cabinet/ChatGPTLimits.h"
#include "App/Cabinet/LimitBar.h"
#include "App/Kit/Divider.h"
#include "App/Kit/HelpMark.h"
#include "App/Kit/Hint.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/SettingsBlocks.h"
#include "App/Kit/SpinButton.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Relay/WireTime.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Fields not set here keep their defaults; callers fill in what their kind needs.
LimitsRow row(LimitsRow::Kind kind, QString text, int topPadding = 0)
{
    LimitsRow made;
    made.kind = kind;
    made.text = std::move(text);
    made.topPadding = topPadding;
    return made;
}

// The row's text serves as the bar's title, and an invalid reset moment is turned into none.
LimitsRow bar(QString title, double spent, std::optional<QDateTime> resetAt)
{
    LimitsRow made = row(LimitsRow::Kind::bar, std::move(title));
    made.spent = spent;
    made.resetAt = resetAt && resetAt->isValid() ? resetAt : std::nullopt;
    return made;
}

//! A row's widget with the row's space above it.
QWidget* padded(QWidget* content, int top, QWidget* parent)
{
    if (top == 0)
        return content;
    // The wrapper takes over the content as its child, so removing and deleting the wrapper in
    // rebuild() takes the content with it.
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, top, 0, 0);
    layout->setSpacing(0);
    content->setParent(box);
    layout->addWidget(content);
    return box;
}

} // namespace

// The store may be null: then no signals are connected, the help mark uses the system clock and
// the panel says that nothing is measured yet. The heading is made once, outside m_rows, so
// rebuilds leave it alone.
LimitsPanel::LimitsPanel(RelayStore* store, bool title, QWidget* parent)
    : QWidget(parent), m_store(store), m_layout(new QVBoxLayout(this))
{
    setObjectName(u"limitsPanel"_s);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    if (title) {
        auto* heading = new QWidget(this);
        heading->setObjectName(u"limitsHeading"_s);
        auto* line = new QHBoxLayout(heading);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        auto* text = new KitLabel(u"Лимиты подписок"_s, Theme::font(13, QFont::DemiBold), KitLabel::Ink::secondary, heading);
        text->setMaxLines(1);
        line->addWidget(text);
        line->addWidget(new HelpMark(hintTitle(Hint::usage), hintText(Hint::usage), heading,
                                     store ? store->clock() : Clock::system()));
        line->addStretch(1);
        m_layout->addWidget(heading);
    }
    if (store) {
        connect(store, &RelayStore::usageChanged, this, &LimitsPanel::rebuild);
        connect(store, &RelayStore::spendChanged, this, &LimitsPanel::rebuild);
    }
    rebuild();
}

LimitsPanel::~LimitsPanel() = default;

// Uses nothing but its arguments. A non-empty list of subscriptions replaces the separate Claude
// and ChatGPT rows; otherwise those are built from the usage and the spend, each of which may be
// absent.
QList<LimitsRow> LimitsPanel::rows(const std::optional<UsageSnapshot>& usage, const std::optional<SpendReport>& spend)
{
    QList<LimitsRow> out;
    const bool accounts = spend && spend->subscriptions && !spend->subscriptions->isEmpty();
    if (accounts) {
        bool first = true;
        for (const SubscriptionUsage& account : *spend->subscriptions) {
            // The first group sits at the top without extra space; later ones get 4 more on top of
            // the layout's spacing, to set the accounts apart.
            out.append(row(LimitsRow::Kind::group, account.label(), first ? 0 : 4));
            first = false;
            // An account without windows shows its note in place of bars, and the loop below then
            // adds nothing.
            if (account.windows.isEmpty())
                out.append(row(LimitsRow::Kind::note, account.note));
            for (const SubscriptionWindow& window : account.windows)
                out.append(bar(window.title(), window.usedPercent, window.resetDate()));
        }
    } else {
        if (usage) {
            out.append(row(LimitsRow::Kind::group, u"Claude"_s));
            // Utilization is a fraction here while a bar takes percent, so 0.42 becomes 42. The
            // subscription windows above already carry percent and are passed unscaled.
            if (usage->fiveHour)
                out.append(bar(u"Окно 5 часов"_s, usage->fiveHour->utilization * 100, usage->fiveHour->resetDate()));
            if (usage->sevenDay)
                out.append(bar(u"Неделя"_s, usage->sevenDay->utilization * 100, usage->sevenDay->resetDate()));
        } else {
            out.append(row(LimitsRow::Kind::empty, u"Лимиты ещё не замерены."_s));
        }
        // This does not depend on the usage, so ChatGPT's windows can follow the line saying that
        // the limits are not measured.
        if (spend && spend->chatgpt && !spend->chatgpt->windows.isEmpty()) {
            LimitsRow chatgpt = row(LimitsRow::Kind::chatgpt, u"ChatGPT"_s, 4);
            // A row of this kind must carry its data, because rebuild() dereferences it unchecked.
            chatgpt.chatgpt = spend->chatgpt;
            out.append(chatgpt);
        }
    }
    // The footer tells when the usage was measured, so it needs a snapshot whichever branch made
    // the rows; the button to measure again comes with it.
    if (usage)
        out.append(row(LimitsRow::Kind::footer, measurementText(*usage), 2));
    return out;
}

// Only the claim "seven_day" names the weekly window; any other value reads as the five-hour one.
// A time that does not parse shows as a dash.
QString LimitsPanel::measurementText(const UsageSnapshot& usage)
{
    const QDateTime measured = wireDate(usage.measuredAt);
    const QString window = usage.representativeClaim == u"seven_day"_s ? u"недельное"_s : u"пятичасовое"_s;
    return u"замер в "_s + (measured.isValid() ? timeOfDayText(measured) : u"—"_s) + u" · упирается в "_s + window
         + u" окно Claude"_s;
}

void LimitsPanel::rebuild()
{
    // Deletion waits for the event loop, so the old rows are taken out of the layout and hidden at
    // once; otherwise they would stay visible among the new ones.
    for (QWidget* old : std::as_const(m_rows)) {
        m_layout->removeWidget(old);
        old->hide();
        // A row may hold the button whose press led here.
        old->deleteLater();
    }
    m_rows.clear();
    // The button goes with its row and a new one is made only for a footer, so the pointer is
    // cleared here to keep setMeasuring() from reaching a deleted button.
    m_measure = nullptr;
    const QList<LimitsRow> wanted =
        m_store ? rows(m_store->usage(), m_store->spend()) : rows(std::nullopt, std::nullopt);
    // What is tracked is the outermost widget, the wrapper if there is one, since that is what the
    // layout holds.
    auto add = [this](QWidget* widget, int top) {
        QWidget* placed = padded(widget, top, this);
        m_layout->addWidget(placed);
        m_rows.append(placed);
    };
    for (const LimitsRow& r : wanted) {
        switch (r.kind) {
        case LimitsRow::Kind::group:
            add(new GroupTitle(r.text, this), r.topPadding);
            break;
        case LimitsRow::Kind::note:
        case LimitsRow::Kind::empty: {
            auto* text = new KitLabel(r.text,
                                      Theme::font(r.kind == LimitsRow::Kind::note ? Theme::captionSize : Theme::calloutSize),
                                      KitLabel::Ink::secondary, this);
            text->setObjectName(r.kind == LimitsRow::Kind::note ? u"limitsNote"_s : u"limitsEmpty"_s);
            add(text, r.topPadding);
            break;
        }
        case LimitsRow::Kind::bar:
            add(new LimitBar(r.text, r.spent, r.resetAt, this), r.topPadding);
            break;
        case LimitsRow::Kind::chatgpt:
            add(new ChatGPTLimits(*r.chatgpt, r.text, this), r.topPadding);
            break;
        case LimitsRow::Kind::footer: {
            // The footer adds two entries to m_rows, the divider and the line below it; only the
            // divider takes the row's top padding.
            add(new Divider(Qt::Horizontal, 0, this), r.topPadding);
            auto* footer = new QWidget(this);
            footer->setObjectName(u"limitsFooter"_s);
            auto* line = new QHBoxLayout(footer);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(8);
            auto* text = new KitLabel(r.text, Theme::font(Theme::captionSize), KitLabel::Ink::tertiary, footer);
            text->setObjectName(u"limitsMeasured"_s);
            line->addWidget(text, 1);
            m_measure = new SpinButton(SpinButton::Look{symbolGlyph(u"arrow.clockwise"), 13, 800, {20, 20}, false}, footer);
            m_measure->setObjectName(u"remeasureButton"_s);
            m_measure->setToolTip(u"Замерить заново"_s);
            m_measure->setAccessibleName(u"Замерить заново"_s);
            // A rebuild can happen while a measurement runs, so the new button takes up the
            // turning where the old one left off.
            m_measure->setSpinning(m_measuring);
            connect(m_measure, &QAbstractButton::clicked, this, &LimitsPanel::remeasure);
            line->addWidget(m_measure);
            add(footer, 0);
            break;
        }
        }
    }
}

// The flag is kept even when there is no button, for the next rebuild to apply.
void LimitsPanel::setMeasuring(bool measuring)
{
    m_measuring = measuring;
    if (m_measure)
        m_measure->setSpinning(measuring);
}

void LimitsPanel::remeasure()
{
    setMeasuring(true);
    // The coroutine receives QPointers by value and works only through them, because the panel or
    // the store may be destroyed while it waits. Dropping the task leaves it running.
    QCoro::Task<void> task = runMeasure(QPointer<LimitsPanel>(this), m_store);
}

QCoro::Task<void> LimitsPanel::runMeasure(QPointer<LimitsPanel> self, QPointer<RelayStore> store)
{
    // Without a store there is nothing to wait for, and the turning stops again straight away.
    if (store) {
        QCoro::Task<void> refreshing = store->refreshUsage(true);
        co_await refreshing;
    }
    // The first refresh to finish stops the turning, as a second press may still be running.
    if (self)
        self->setMeasuring(false);
}

} // namespace zuvex
