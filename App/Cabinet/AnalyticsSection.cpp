#include "App/Cabinet/AnalyticsSection.h"

#include "App/Cabinet/SectionParts.h"
#include "App/Kit/CountText.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/SettingsBlocks.h"
#include "App/Kit/Theme.h"
#include "ZuvexCore/Cabinet/ActivityAPI.h"
#include "ZuvexCore/Live/RelayStore.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

constexpr int kTitleWidth = 130;
constexpr int kNumbersWidth = 88;
constexpr int kBarsWidth = 680;

std::optional<QString> firstText(const JSONValue& element, std::initializer_list<const char16_t*> keys)
{
    for (const char16_t* key : keys)
        if (std::optional<QString> text = element.stringValue(QString::fromUtf16(key)))
            return text;
    return std::nullopt;
}

qint64 saturatedAdd(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return out;
}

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

void clear(QVBoxLayout* box)
{
    while (QLayoutItem* item = box->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

QList<UsageRow> usageRows(const std::optional<JSONValue>& list)
{
    QList<UsageRow> rows;
    const JSONValue::Array* elements = list ? list->asArray() : nullptr;
    if (!elements)
        return rows;
    for (const JSONValue& element : *elements) {
        const std::optional<QString> label = firstText(element, {u"date", u"project", u"name", u"day"});
        if (!label)
            continue;
        std::optional<qint64> count = element.intValue(u"out"_s);
        if (!count)
            count = element.intValue(u"tokens"_s);
        if (!count)
            continue;
        rows.append({*label, *count});
    }
    return rows;
}

DayLabel dayLabel(const QString& text, const QDateTime& now)
{
    static const QRegularExpression separators(u"[-.]"_s);
    static const QRegularExpression integer(u"^[+-]?[0-9]+$"_s);
    QList<qint64> numbers;
    for (const QString& piece : text.split(separators, Qt::SkipEmptyParts)) {
        if (!integer.match(piece).hasMatch())
            continue;
        bool ok = false;
        const qint64 n = piece.toLongLong(&ok);
        // A number past 64 bits names no day; dropping it would read the others as another date.
        if (!ok)
            return {text, false};
        numbers.append(n);
    }
    if (numbers.size() != 2 && numbers.size() != 3)
        return {text, false};
    const QDate today = now.date();
    const qint64 year = numbers.size() == 3 ? numbers[0] : today.year();
    const qint64 month = numbers[numbers.size() - 2];
    const qint64 day = numbers.back();
    constexpr qint64 limit = std::numeric_limits<int>::max() / 2;
    for (const qint64 n : {year, month, day})
        if (n > limit || n < -limit)
            return {text, false};
    // Components out of their range carry over, as the calendar does: month 13 is next January.
    QDate date = QDate(int(year), 1, 1).addMonths(int(month - 1)).addDays(day - 1);
    if (!date.isValid())
        return {text, false};
    if (numbers.size() == 2 && date.startOfDay() > now.addSecs(86400)) {
        const QDate earlier = date.addYears(-1);
        if (earlier.isValid())
            date = earlier;
    }
    return {QLocale(QLocale::Russian, QLocale::Russia).toString(date, u"ddd, d MMM"_s), date == today};
}

UsageTotals UsageTotals::of(const QList<UsageRow>& rows)
{
    UsageTotals totals;
    for (const UsageRow& row : rows) {
        totals.largest = std::max(totals.largest, row.count);
        totals.sum = saturatedAdd(totals.sum, row.count);
    }
    totals.largest = std::max<qint64>(totals.largest, 1);
    return totals;
}

double UsageTotals::ofLargest(qint64 count) const
{
    return double(count) / double(largest);
}

double UsageTotals::ofSum(qint64 count) const
{
    return double(count) / double(std::max<qint64>(sum, 1));
}

QString UsageTotals::percentText(double share)
{
    const double percent = std::round(share * 100);
    qint64 whole = 0;
    if (percent >= 9223372036854775807.0)
        whole = std::numeric_limits<qint64>::max();
    else if (percent <= -9223372036854775808.0)
        whole = std::numeric_limits<qint64>::min();
    else if (std::isfinite(percent))
        whole = qint64(percent);
    return QString::number(whole) + u'%';
}

QList<UsageRow> AnalyticsSection::byCount(QList<UsageRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const UsageRow& a, const UsageRow& b) { return a.count > b.count; });
    return rows;
}

AnalyticsSection::AnalyticsSection(RelayStore* store, QWidget* parent) : QWidget(parent), m_store(store)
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
    refresh();
    onFirstShow(this, [this] {
        QCoro::Task<void> task = load();
        Q_UNUSED(task);
    });
}

QCoro::Task<void> AnalyticsSection::load()
{
    return runLoad(this);
}

QCoro::Task<void> AnalyticsSection::runLoad(QPointer<AnalyticsSection> self)
{
    if (!self)
        co_return;
    self->m_loading = true;
    self->refresh();
    if (const std::shared_ptr<RelayAPI> api = self->m_store ? self->m_store->api() : nullptr) {
        std::optional<JSONValue> answer;
        try {
            auto call = ActivityAPI::analytics(*api);
            answer = co_await call;
        } catch (...) {
            // No message: the lists shown before stay.
        }
        if (!self)
            co_return;
        if (answer) {
            self->m_days = usageRows((*answer)[u"days"_s]);
            self->m_projects = usageRows((*answer)[u"projects"_s]);
        }
    }
    self->m_loading = false;
    self->refresh();
}

void AnalyticsSection::refresh()
{
    m_busy->setVisible(m_loading);
    m_daysBlock->setVisible(!m_loading && !m_days.isEmpty());
    m_projectsBlock->setVisible(!m_loading && !m_projects.isEmpty());
    m_empty->setVisible(!m_loading && m_days.isEmpty() && m_projects.isEmpty());
    if (m_loading)
        return;
    const QDateTime now = m_now ? m_now() : QDateTime::currentDateTime();
    clear(m_dayBars);
    const UsageTotals dayTotals = UsageTotals::of(m_days);
    for (const UsageRow& row : std::as_const(m_days)) {
        const DayLabel label = dayLabel(row.label, now);
        m_dayBars->addWidget(usageBar(label.text, dayTotals.ofLargest(row.count), compactCountText(row.count),
                                      std::nullopt, label.today));
    }
    m_weekTotal->setText(u"Всего за неделю: "_s + compactCountText(dayTotals.sum));
    clear(m_projectBars);
    const UsageTotals projectTotals = UsageTotals::of(m_projects);
    for (const UsageRow& row : byCount(m_projects)) {
        const double share = projectTotals.ofSum(row.count);
        m_projectBars->addWidget(
            usageBar(row.label, share, UsageTotals::percentText(share), compactCountText(row.count), false));
    }
}

} // namespace zuvex
