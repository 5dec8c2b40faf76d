#include "App/Cabinet/AnalyticsSection.h"

#include "App/Cabinet/SectionParts.h"
#include "App/Kit/CountText.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/LayoutRows.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/SettingsBlocks.h"
#include "App/Kit/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

constexpr int kTitleWidth = 130;
constexpr int kNumbersWidth = 88;
constexpr int kBarsWidth = 680;

//! The bar of one row: a faint track and the accent fill of `value` of its width, never
//! narrower than 4 points.
class UsageTrack final : public QWidget
{
public:
    explicit UsageTrack(double value, QWidget* parent = nullptr) : QWidget(parent), m_value(value)
    {
        setFixedHeight(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    double value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Tokens tokens = Theme::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF track(rect());
        p.setBrush(withOpacity(tokens.primary, 0.1));
        p.drawRoundedRect(track, 4, 4);
        const double share = m_value < 1 ? m_value : 1;
        const double width = std::max(4.0, track.width() * (std::isfinite(share) ? share : 0.0));
        p.setBrush(tokens.accent);
        p.drawRoundedRect(QRectF(track.left(), track.top(), width, track.height()), 4, 4);
    }

private:
    double m_value;
};

//! One labelled bar: the title column, the bar, and the numbers at the right.
QWidget* usageBar(const QString& title, double value, const QString& caption, const std::optional<QString>& detail,
                  bool highlighted)
{
    auto* row = new QWidget;
    row->setObjectName(u"usageBar"_s);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* name = new KitLabel(title, Theme::font(Theme::calloutSize, highlighted ? QFont::DemiBold : QFont::Normal),
                              highlighted ? KitLabel::Ink::accentInk : KitLabel::Ink::primary);
    name->setObjectName(u"barTitle"_s);
    name->setMaxLines(1);
    name->setFixedWidth(kTitleWidth);
    line->addWidget(name);
    auto* track = new UsageTrack(value);
    track->setObjectName(u"barTrack"_s);
    line->addWidget(track, 1);
    auto* numbers = new QWidget;
    numbers->setFixedWidth(kNumbersWidth);
    auto* column = new QVBoxLayout(numbers);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Qt 6.4 cannot ask for tabular figures; the interface face draws digits of one width.
    auto* main = new KitLabel(caption, Theme::font(Theme::calloutSize), KitLabel::Ink::secondary);
    main->setObjectName(u"barCaption"_s);
    main->setAlignment(Qt::AlignRight);
    column->addWidget(main);
    if (detail) {
        auto* second = new KitLabel(*detail, Theme::font(Theme::caption2Size), KitLabel::Ink::tertiary);
        second->setObjectName(u"barDetail"_s);
        second->setAlignment(Qt::AlignRight);
        column->addWidget(second);
    }
    line->addWidget(numbers);
    return row;
}

//! `bars` at most 680 wide, centred in the column.
QLayout* centred(QWidget* bars)
{
    bars->setMaximumWidth(kBarsWidth);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->addStretch(0);
    line->addWidget(bars, 1);
    line->addStretch(0);
    return line;
}

} // namespace

AnalyticsSection::AnalyticsSection(RelayStore* store, QWidget* parent)
    : QWidget(parent), m_state(new AnalyticsState(store, this))
{
    setObjectName(u"analyticsSection"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new SectionBody;
    outer->addWidget(body);
    body->addWidget(new SectionLead(
        u"Сколько наработано за неделю: по дням и по проектам за сутки. Лимиты подписки — в шапке главного окна."_s));
    m_busy = new BusySpinner;
    body->addWidget(m_busy);

    m_daysBlock = new QWidget;
    m_daysBlock->setObjectName(u"daysBlock"_s);
    auto* days = new QVBoxLayout(m_daysBlock);
    days->setContentsMargins(0, 0, 0, 0);
    days->setSpacing(14);
    days->addWidget(new GroupTitle(u"По дням, выходные токены"_s));
    auto* dayBars = new QWidget;
    m_dayBars = new QVBoxLayout(dayBars);
    m_dayBars->setContentsMargins(0, 0, 0, 0);
    m_dayBars->setSpacing(8);
    days->addLayout(centred(dayBars));
    m_weekTotal = new KitLabel(QString(), Theme::font(Theme::captionSize), KitLabel::Ink::tertiary);
    m_weekTotal->setObjectName(u"weekTotal"_s);
    days->addWidget(m_weekTotal);
    body->addWidget(m_daysBlock);

    m_projectsBlock = new QWidget;
    m_projectsBlock->setObjectName(u"projectsBlock"_s);
    auto* projects = new QVBoxLayout(m_projectsBlock);
    projects->setContentsMargins(0, 10, 0, 0);
    projects->setSpacing(14);
    projects->addWidget(new GroupTitle(u"По проектам, доля за сутки"_s));
    auto* projectBars = new QWidget;
    m_projectBars = new QVBoxLayout(projectBars);
    m_projectBars->setContentsMargins(0, 0, 0, 0);
    m_projectBars->setSpacing(8);
    projects->addLayout(centred(projectBars));
    body->addWidget(m_projectsBlock);

    m_empty = new KitLabel(u"Данных пока нет."_s, Theme::font(Theme::calloutSize), KitLabel::Ink::secondary);
    m_empty->setObjectName(u"empty"_s);
    body->addWidget(m_empty);
    connect(m_state, &SectionState::changed, this, &AnalyticsSection::refresh);
    refresh();
    onFirstShow(this, [this] {
        QCoro::Task<void> task = load();
        Q_UNUSED(task);
    });
}

void AnalyticsSection::refresh()
{
    const bool loading = m_state->loading();
    const QList<UsageRow>& days = m_state->days();
    const QList<UsageRow>& projects = m_state->projects();
    m_busy->setVisible(loading);
    m_daysBlock->setVisible(!loading && !days.isEmpty());
    m_projectsBlock->setVisible(!loading && !projects.isEmpty());
    m_empty->setVisible(!loading && days.isEmpty() && projects.isEmpty());
    if (loading)
        return;
    const QDateTime now = m_now ? m_now() : QDateTime::currentDateTime();
    clearRows(m_dayBars);
    const UsageTotals dayTotals = UsageTotals::of(days);
    for (const UsageRow& row : days) {
        const DayLabel label = dayLabel(row.label, now);
        m_dayBars->addWidget(usageBar(label.text, dayTotals.ofLargest(row.count), compactCountText(row.count),
                                      std::nullopt, label.today));
    }
    m_weekTotal->setText(u"Всего за неделю: "_s + compactCountText(dayTotals.sum));
    clearRows(m_projectBars);
    const UsageTotals projectTotals = UsageTotals::of(projects);
    for (const UsageRow& row : AnalyticsState::byCount(projects)) {
        const double share = projectTotals.ofSum(row.count);
        m_projectBars->addWidget(
            usageBar(row.label, share, UsageTotals::percentText(share), compactCountText(row.count), false));
    }
}

} // namespace zuvex
