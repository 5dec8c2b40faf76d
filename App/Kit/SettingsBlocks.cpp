/*
 * Builds the rows, captions and cards of settings pages out of kit labels, switches and layouts.
 * Widgets handed in are reparented into the new piece, which then owns them, and they must not be
 * null. Pieces with a width limit put their contents in one inner widget and cap that, leaving the
 * outer widget free to fill its column. Only the toggle row touches stored preferences: it reads
 * them when shown and writes them when its switch is clicked.
 */
#include "App/Kit/SettingsBlocks.h"

#include "App/Kit/ButtonStyles.h"
#include "App/Kit/Card.h"
#include "App/Kit/HelpMark.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/StepNumber.h"
#include "App/Kit/Switch.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Platform/Preferences.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// A widget at most `width` wide at the leading edge of whatever column holds it.
QHBoxLayout* leadingLimit(QWidget* outer, QWidget* inner, int width)
{
    // The inner widget has the only stretch factor, so it grows first; once it reaches its maximum
    // the trailing spacer takes the rest. With a limit of 420, a column of 300 gives it 300, and a
    // column of 900 gives it 420 and the spacer 480.
    auto* row = new QHBoxLayout(outer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    inner->setMaximumWidth(width);
    row->addWidget(inner, 1);
    row->addStretch(0);
    return row;
}

} // namespace

Block::Block(const QString& title, std::optional<QString> note, std::optional<Hint> hint, QWidget* content,
             QWidget* parent)
    : QWidget(parent), m_content(content)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 6);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    auto* name = new KitLabel(title, Theme::font(Theme::calloutSize, QFont::DemiBold), KitLabel::Ink::secondary, this);
    name->setObjectName(u"title"_s);
    // One line, never wider than its text, so the help mark sits right beside the title and the
    // stretch at the end takes the spare width.
    name->setWordWrap(false);
    name->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    heading->addWidget(name);
    if (hint) {
        auto* mark = new HelpMark(hintTitle(*hint), hintText(*hint), this);
        mark->setObjectName(u"help"_s);
        heading->addWidget(mark);
    }
    heading->addStretch(1);
    column->addLayout(heading);
    content->setParent(this);
    column->addWidget(content);
    // Without a note no label is added, so no empty line or extra spacing remains.
    if (note) {
        auto* text = new KitLabel(*note, Theme::font(Theme::captionSize), KitLabel::Ink::tertiary, this);
        text->setObjectName(u"note"_s);
        column->addWidget(text);
    }
}

FieldLabel::FieldLabel(const QString& title, QWidget* content, QWidget* parent) : QWidget(parent), m_content(content)
{
    // Caption and content share this widget so that one width limit holds for both.
    auto* inner = new QWidget(this);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* caption = new KitLabel(title, Theme::font(Theme::captionSize), KitLabel::Ink::secondary, inner);
    caption->setObjectName(u"title"_s);
    column->addWidget(caption);
    content->setParent(inner);
    column->addWidget(content);
    leadingLimit(this, inner, 420);
}

GroupTitle::GroupTitle(const QString& text, QWidget* parent) : QWidget(parent)
{
    QFont font = Theme::font(11, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    // The capitals are stored in the label itself, not just drawn: "General" becomes "GENERAL",
    // and `shownText()` returns that form.
    m_label = new KitLabel(text.toUpper(), font, KitLabel::Ink::tertiary, this);
    m_label->setObjectName(u"text"_s);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 2, 0, 0);
    box->addWidget(m_label);
}

QString GroupTitle::shownText() const
{
    return m_label->text();
}

SwitchRow::SwitchRow(QWidget* label, const QString& accessibleName, QWidget* parent)
    : QWidget(parent), m_label(label), m_switch(new Switch(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    label->setParent(this);
    row->addWidget(label, 1);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    m_switch->setObjectName(u"switch"_s);
    // The switch carries no text of its own, so without this name a screen reader could not tell
    // what it controls.
    m_switch->setAccessibleName(accessibleName);
    // `clicked` comes from the user's action and not from `setChecked()`, which keeps `setOn()`
    // from being reported as a flip. Its argument is the state after the click.
    connect(m_switch, &QAbstractButton::clicked, this, &SwitchRow::flipped);
}

// The label starts without a parent; the constructor delegated to takes it over. The same text
// serves as the accessible name.
SwitchRow::SwitchRow(const QString& text, QWidget* parent)
    : SwitchRow(new KitLabel(text, Theme::font(Theme::bodySize), KitLabel::Ink::primary), text, parent)
{
}

bool SwitchRow::isOn() const
{
    return m_switch->isChecked();
}

void SwitchRow::setOn(bool on)
{
    // Also silences `toggled`, which `setChecked()` would emit on a change.
    const QSignalBlocker quiet(m_switch);
    m_switch->setChecked(on);
}

// `preferences` is borrowed and must outlive the row, since both showing and flipping use it. The
// switch is not set here: until the first show `isOn()` is false, whatever is stored.
ToggleRow::ToggleRow(const QString& title, const QString& note, QString key, bool byDefault, Preferences* preferences,
                     QWidget* parent)
    : QWidget(parent), m_key(std::move(key)), m_byDefault(byDefault), m_preferences(preferences)
{
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* name = new KitLabel(title, Theme::font(Theme::bodySize), KitLabel::Ink::primary, texts);
    name->setObjectName(u"title"_s);
    column->addWidget(name);
    auto* caption = new KitLabel(note, Theme::font(Theme::captionSize), KitLabel::Ink::secondary, texts);
    caption->setObjectName(u"note"_s);
    column->addWidget(caption);
    m_row = new SwitchRow(texts, title, this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(12, 8, 12, 8);
    box->addWidget(m_row);
    connect(m_row, &SwitchRow::flipped, this, [this](bool on) { m_preferences->setBool(m_key, on); });
}

bool ToggleRow::isOn() const
{
    return m_row->isOn();
}

void ToggleRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // With nothing stored and `m_byDefault` true the switch shows on; a stored false still wins.
    // `setOn()` does not emit `flipped`, so reading never writes the default back. A change made
    // elsewhere while the row is visible appears at its next show.
    m_row->setOn(m_preferences->boolValue(m_key).value_or(m_byDefault));
}

void ToggleRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    CardLook::paint(p, QRectF(rect()), Theme::tokens(), false, false);
}

StateRow::StateRow(const QString& symbol, bool on, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), m_on(on)
{
    auto* card = new Card(this);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    m_symbol = new KitLabel(symbolGlyph(symbol), symbolFont(20), KitLabel::Ink::secondary, card);
    m_symbol->setObjectName(u"symbol"_s);
    m_symbol->setWordWrap(false);
    // Keeps the symbol at its own width, so all spare width goes to the texts.
    m_symbol->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(m_symbol);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new KitLabel(title, Theme::font(Theme::bodySize, QFont::DemiBold), KitLabel::Ink::primary, card);
    m_title->setObjectName(u"title"_s);
    texts->addWidget(m_title);
    m_subtitle = new KitLabel(subtitle, Theme::font(Theme::calloutSize), KitLabel::Ink::secondary, card);
    m_subtitle->setObjectName(u"subtitle"_s);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    leadingLimit(this, card, 560);
    // Must come after `m_symbol` is created, as it sets the ink on that label.
    syncSymbol();
}

void StateRow::setState(bool on, const QString& title, const QString& subtitle)
{
    // Set before `syncSymbol()`, which picks the ink from it.
    m_on = on;
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    syncSymbol();
}

void StateRow::syncSymbol()
{
    if (m_on)
        m_symbol->setStateInk(KitLabel::Ink::ok);
    else
        m_symbol->setStateInk(std::nullopt);
}

StepCard::StepCard(int number, const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent), m_content(content)
{
    auto* card = new Card(this);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(14);
    auto* badge = new StepNumber(number, Theme::captionSize + 1, card);
    badge->setObjectName(u"number"_s);
    // Aligned to the top so the number stays level with the title however tall the content grows.
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    auto* heading = new KitLabel(title, Theme::font(Theme::bodySize, QFont::DemiBold), KitLabel::Ink::primary, card);
    heading->setObjectName(u"title"_s);
    column->addWidget(heading);
    // The card, not the outer widget, becomes the parent, since the content lies in the card's
    // layout.
    content->setParent(card);
    column->addWidget(content);
    row->addLayout(column, 1);
    leadingLimit(this, card, 680);
}

} // namespace zuvex
