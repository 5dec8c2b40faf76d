/*
 * Builds a card with a title, a scrolling box for the tool's input and one button per entry of
 * PermissionText::choices(). The constructor makes the widgets once; fill() then writes the
 * request into them, at the start and whenever setPermission() brings a different one. arrange()
 * picks row or column for the buttons from the card's width, so it runs after a fill and after a
 * resize. A press leaves the card only as the index in chosen(); the card itself decides nothing.
 */
#include "App/Session/PermissionCard.h"

#include "App/Kit/Card.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/Look.h"
#include "App/Kit/Panel.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Session/PermissionText.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

constexpr int kGap = 8;
constexpr int kPadding = 12;

//! Holds the button row without lending the row's width as a minimum: when the row does not fit,
//! the card turns it into a column.
class ButtonHolder final : public QWidget
{
public:
    using QWidget::QWidget;

    // The width of the widest single button is the least a column needs. Reporting the whole row's
    // width instead would keep the card from ever getting narrow enough to stack. Only direct
    // children count, which is where the constructor puts the buttons.
    QSize minimumSizeHint() const override
    {
        int widest = 0;
        for (const QPushButton* b : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
            widest = std::max(widest, b->sizeHint().width());
        return {widest, layout() ? layout()->sizeHint().height() : 0};
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
};

} // namespace

// Members are initialised in the order of their declaration, so m_card exists before the widgets
// that take it as parent, and m_buttonHolder before its layout. m_input starts without a parent;
// the scroll area takes ownership of it in setWidget().
PermissionCard::PermissionCard(const PendingPermission& permission, QWidget* parent)
    : QWidget(parent)
    , m_permission(permission)
    , m_card(new Card(this))
    , m_symbol(new QLabel(m_card))
    , m_title(new KitLabel(QString(), Theme::font(Theme::calloutSize, QFont::DemiBold), KitLabel::Ink::primary, m_card))
    , m_inputBox(new Panel({.radius = 8, .inset = false}, m_card))
    , m_input(new QLabel)
    , m_buttonHolder(new ButtonHolder(m_card))
    , m_buttons(new QBoxLayout(QBoxLayout::LeftToRight, m_buttonHolder))
{
    setObjectName(u"permissionCard"_s);
    m_card->setHovered(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);

    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kGap);

    auto* header = new QHBoxLayout;
    header->setSpacing(kGap);
    m_symbol->setText(symbolGlyph(u"hand.raised"));
    m_symbol->setFont(symbolFont(16));
    m_symbol->setTextFormat(Qt::PlainText);
    m_title->setObjectName(u"permissionTitle"_s);
    // Two lines at most, drawn from the top and cut with "…": a long title is never clipped.
    m_title->setMaxLines(2);
    header->addWidget(m_symbol, 0, Qt::AlignVCenter);
    header->addWidget(m_title, 1, Qt::AlignVCenter);
    header->addSpacing(4);
    column->addLayout(header);

    // The input never wraps: a wide line scrolls sideways, without visible bars.
    m_input->setObjectName(u"permissionInput"_s);
    m_input->setTextFormat(Qt::PlainText);
    m_input->setWordWrap(false);
    m_input->setFont(Theme::monospace(12));
    m_input->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_input->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* scroll = new QScrollArea(m_inputBox);
    scroll->setObjectName(u"permissionInputScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The label keeps its own size, set by adjustSize() in fill(). A resizable widget would be
    // fitted to the viewport instead of keeping the size of its text.
    scroll->setWidgetResizable(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    scroll->setWidget(m_input);
    // The scroll area fills its widget's background; the faint well shows through instead.
    m_input->setAutoFillBackground(false);
    auto* well = new QVBoxLayout(m_inputBox);
    well->setContentsMargins(kGap, kGap, kGap, kGap);
    well->addWidget(scroll);
    column->addWidget(m_inputBox);

    m_buttons->setSpacing(kGap);
    m_buttons->setContentsMargins(0, 0, 0, 0);
    // The layout sets no size limits on the holder, which leaves the word to ButtonHolder's own
    // minimum.
    m_buttons->setSizeConstraint(QLayout::SetNoConstraint);
    m_buttonHolder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const QList<PermissionText::Choice>& choices = PermissionText::choices();
    for (int i = 0; i < choices.size(); ++i) {
        const PermissionText::Choice& c = choices[i];
        QPushButton* button = nullptr;
        switch (c.look) {
        case PermissionText::Choice::Look::primary:
            button = new ZuvexButton(ZuvexButton::Kind::primary, c.text, m_buttonHolder);
            break;
        case PermissionText::Choice::Look::bordered:
            button = new ZuvexButton(ZuvexButton::Kind::bordered, c.text, m_buttonHolder);
            break;
        case PermissionText::Choice::Look::destructive:
            button = new QPushButton(c.text, m_buttonHolder);
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            break;
        }
        // One name per entry of choices(), matched by position: a further choice needs a further
        // name here, or the index runs past the array. The order also matters to paintTokens(),
        // which finds the deny button by its index.
        static const char* const names[] = {"allowButton", "allowAlwaysButton", "denyButton"};
        button->setObjectName(QString::fromLatin1(names[i]));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(button, &QPushButton::clicked, this, [this, i] { Q_EMIT chosen(i); });
        m_choiceButtons.append(button);
        m_buttons->addWidget(button, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
    m_buttons->addStretch(1);
    column->addWidget(m_buttonHolder);

    Look::follow(this, [this] { paintTokens(); });
    fill();
}

void PermissionCard::setPermission(const PendingPermission& permission)
{
    // An equal request changes nothing, so the text the user has selected in the input survives a
    // repeated update.
    if (m_permission == permission)
        return;
    m_permission = permission;
    fill();
}

bool PermissionCard::stacked() const
{
    return m_buttons->direction() == QBoxLayout::TopToBottom;
}

void PermissionCard::fill()
{
    m_title->setText(PermissionText::title(m_permission));
    const QString input = PermissionText::inputLine(m_permission);
    m_input->setText(input);
    // The scroll area does not resize its widget, so the label must take the size of the new text
    // itself.
    m_input->adjustSize();
    m_inputBox->setVisible(!input.isEmpty());
    // As high as the whole text, so nothing has to scroll vertically; inputLine() has already
    // limited the number of lines.
    if (auto* scroll = m_inputBox->findChild<QScrollArea*>())
        scroll->setFixedHeight(m_input->sizeHint().height());
    arrange();
}

void PermissionCard::arrange()
{
    // Three buttons have two gaps, so widths of 100, 220 and 90 need 410 + 16 = 426. A card 460
    // wide offers 460 - 24 = 436 and keeps the row; one 440 wide offers 416 and gets the column.
    int row = kGap * int(m_choiceButtons.size() - 1);
    for (const QPushButton* b : std::as_const(m_choiceButtons))
        row += b->sizeHint().width();
    // The call from the constructor sees a width no layout has settled yet; resizeEvent() repeats
    // the choice with the real one.
    const int available = width() - 2 * kPadding;
    const auto direction = row <= available ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Acting only on a change keeps a resize that leaves the direction alone from asking for yet
    // another layout pass.
    if (m_buttons->direction() != direction) {
        m_buttons->setDirection(direction);
        // A column is higher than a row, so the layout around the holder has to ask for its height
        // again.
        m_buttonHolder->updateGeometry();
    }
}

void PermissionCard::paintTokens()
{
    const Tokens tokens = Theme::tokens();
    QPalette symbol = m_symbol->palette();
    // Text as well: under a parent whose background role is Base a label draws with Text.
    symbol.setColor(QPalette::WindowText, tokens.accent);
    symbol.setColor(QPalette::Text, tokens.accent);
    m_symbol->setPalette(symbol);
    QPalette input = m_input->palette();
    input.setColor(QPalette::WindowText, tokens.secondary);
    input.setColor(QPalette::Text, tokens.secondary);
    m_input->setPalette(input);
    // Index 2 is the deny entry of choices(). value() gives null rather than failing when there is
    // no such button.
    QPushButton* deny = m_choiceButtons.value(2);
    if (deny) {
        QPalette p = deny->palette();
        p.setColor(QPalette::ButtonText, tokens.danger);
        deny->setPalette(p);
    }
}

void PermissionCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

} // namespace zuvex
