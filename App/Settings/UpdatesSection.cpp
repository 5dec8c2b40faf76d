/*
 * Builds the updates page of the settings and keeps it in step with the updater. The constructor
 * lays out the version card, the note and the automatic-check card, then connects four of the
 * updater's change signals to sync(), which reads the state again and writes it to the widgets.
 * Control runs the other way through the button and the switch, which only call the updater; their
 * look changes when its signals come back. The age of the last check is worked out from two times
 * and worded by ICU in Russian.
 */
#include "App/Settings/UpdatesSection.h"

#include "App/Kit/Card.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/SettingsBlocks.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Settings/Updater.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// A card at most 560 points wide at the leading edge.
QWidget* leadingCard(Card* card)
{
    auto* outer = new QWidget;
    auto* row = new QHBoxLayout(outer);
    row->setContentsMargins(0, 0, 0, 0);
    card->setParent(outer);
    card->setMaximumWidth(560);
    // The card takes the width first and the stretch gets what is left: in a row 800 wide the card
    // stops at 560 and 240 stay empty.
    row->addWidget(card, 1);
    row->addStretch(0);
    return outer;
}

// How long ago, in the largest whole unit, named where Russian has a word for it ("вчера").
QString agoText(qint64 seconds)
{
    struct Step
    {
        qint64 length;
        URelativeDateTimeUnit unit;
    };
    // Longest first, since the loop takes the first unit that fits. A month is 30 days and a year
    // 365, so 362 days read as 12 months.
    static constexpr Step steps[] = {
        {365 * 86400, UDAT_REL_UNIT_YEAR}, {30 * 86400, UDAT_REL_UNIT_MONTH}, {7 * 86400, UDAT_REL_UNIT_WEEK},
        {86400, UDAT_REL_UNIT_DAY},        {3600, UDAT_REL_UNIT_HOUR},        {60, UDAT_REL_UNIT_MINUTE},
    };
    // ICU takes the past as a negative offset. Below 60 seconds no step fits and the offset stays
    // in seconds.
    double offset = -double(seconds);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const Step& step : steps)
        if (seconds >= step.length) {
            // Whole units that have passed, not calendar days: 90000 s is 1.04 days, so -1 day,
            // "вчера", while a check two hours ago but before midnight still reads in hours.
            offset = -std::floor(double(seconds) / double(step.length));
            unit = step.unit;
            break;
        }
    UErrorCode status = U_ZERO_ERROR;
    // Built once, on the first call. A failure is kept as null too, so later calls return an empty
    // text without trying again.
    static const std::unique_ptr<icu::RelativeDateTimeFormatter> formatter = [] {
        UErrorCode made = U_ZERO_ERROR;
        auto f = std::make_unique<icu::RelativeDateTimeFormatter>(icu::Locale("ru"), nullptr, UDAT_STYLE_LONG,
                                                                  UDISPCTX_CAPITALIZATION_NONE, made);
        return U_SUCCESS(made) ? std::move(f) : nullptr;
    }();
    if (!formatter)
        return QString();
    icu::UnicodeString text;
    // format() prefers a word such as "вчера" where the locale has one; formatNumeric() would give
    // the number.
    formatter->format(offset, unit, text, status);
    if (U_FAILURE(status))
        return QString();
    // Both sides are UTF-16. The length is passed because the buffer need not end in a zero, and
    // QString copies it before `text` goes away.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

QString UpdatesSection::lastCheckText(const std::optional<QDateTime>& lastCheck, const QDateTime& now)
{
    if (!lastCheck)
        return u"Ещё не проверяли"_s;
    // A time ahead of the clock (the clock was set back) reads as now.
    return u"Проверяли "_s + agoText(std::max<qint64>(0, lastCheck->secsTo(now)));
}

// `updater` must not be null here: its version text is read and its signals are connected without
// a check.
UpdatesSection::UpdatesSection(Updater* updater, QWidget* parent) : QWidget(parent), m_updater(updater)
{
    auto* body = new SectionBody(this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(body);

    body->addWidget(new SectionLead(u"Приложение следит за обновлениями само: проверяет сайт раз в сутки и, когда "
                                    u"выходит новая версия, показывает её страницу загрузки. Разговоры и вкладки при "
                                    u"этом целы."_s));

    auto* card = new Card;
    card->setObjectName(u"versionCard"_s);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    auto* symbol = new KitLabel(symbolGlyph(u"app.badge.checkmark"), symbolFont(20), KitLabel::Ink::accent, card);
    symbol->setWordWrap(false);
    symbol->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(symbol);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Written once; sync() leaves it alone, as the installed version does not change while the
    // program runs.
    m_version = new KitLabel(u"Сейчас установлено "_s + m_updater->versionText(),
                             Theme::font(Theme::bodySize, QFont::DemiBold), KitLabel::Ink::primary, card);
    m_version->setObjectName(u"version"_s);
    texts->addWidget(m_version);
    m_lastCheck = new KitLabel(QString(), Theme::font(Theme::calloutSize), KitLabel::Ink::secondary, card);
    m_lastCheck->setObjectName(u"lastCheck"_s);
    texts->addWidget(m_lastCheck);
    row->addLayout(texts, 1);
    m_check = new ZuvexButton(ZuvexButton::Kind::primary, u"Проверить сейчас"_s, card);
    m_check->setObjectName(u"checkNow"_s);
    // As wide as the longer label, so that the card does not move while a check runs.
    m_check->setText(u"Проверяю…"_s);
    // The size hint follows the current text, so the button is measured once with each label and
    // ends with the idle one.
    const int checkingWidth = m_check->sizeHint().width();
    m_check->setText(u"Проверить сейчас"_s);
    m_check->setMinimumWidth(std::max(checkingWidth, m_check->sizeHint().width()));
    row->addWidget(m_check);
    body->addWidget(leadingCard(card));

    m_note = new KitLabel(QString(), Theme::font(Theme::calloutSize), KitLabel::Ink::secondary);
    m_note->setObjectName(u"note"_s);
    m_note->setContentsMargins(2, 0, 2, 0);
    body->addWidget(m_note);

    auto* labels = new QWidget;
    auto* column = new QVBoxLayout(labels);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new KitLabel(u"Проверять обновления автоматически"_s, Theme::font(Theme::bodySize),
                                   KitLabel::Ink::primary, labels));
    column->addWidget(new KitLabel(u"Раз в сутки, тихо. Спросит только тогда, когда новая версия уже готова."_s,
                                   Theme::font(Theme::captionSize), KitLabel::Ink::secondary, labels));
    auto* automaticCard = new Card;
    auto* padding = new QVBoxLayout(automaticCard);
    padding->setContentsMargins(12, 12, 12, 12);
    m_automatic = new SwitchRow(labels, u"Проверять обновления автоматически"_s, automaticCard);
    m_automatic->setObjectName(u"automatic"_s);
    padding->addWidget(m_automatic);
    body->addWidget(leadingCard(automaticCard));

    // The button is not disabled here; sync() does that once the updater reports that it is
    // checking.
    connect(m_check, &QPushButton::clicked, this, [this] {
        if (m_updater)
            m_updater->checkNow();
    });
    connect(m_automatic, &SwitchRow::flipped, this, [this](bool on) {
        if (m_updater)
            m_updater->setAutomaticChecks(on);
    });
    // The four signals share one type, so one loop connects them. sync() reads everything again
    // and need not know which one fired.
    for (auto signal : {&Updater::checkingChanged, &Updater::noteChanged, &Updater::lastCheckChanged,
                        &Updater::automaticChecksChanged})
        connect(m_updater, signal, this, &UpdatesSection::sync);
    // The labels for the last check and the note were made empty; this fills them and hides an
    // absent note.
    sync();
}

// No timer runs here, so the age of the last check is renewed only on showing the page or on a
// signal from the updater.
void UpdatesSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // "how long ago" has moved on while the section was away.
    sync();
}

void UpdatesSection::sync()
{
    if (!m_updater)
        return;
    m_lastCheck->setText(lastCheckText(m_updater->lastCheck(), QDateTime::currentDateTimeUtc()));
    m_check->setText(m_updater->checking() ? u"Проверяю…"_s : u"Проверить сейчас"_s);
    m_check->setEnabled(!m_updater->checking());
    // Lets the layout ask for the size again after the label has changed.
    m_check->updateGeometry();
    m_note->setText(m_updater->note().value_or(QString()));
    m_note->setVisible(m_updater->note().has_value());
    m_automatic->setOn(m_updater->automaticChecks());
}

} // namespace zuvex
