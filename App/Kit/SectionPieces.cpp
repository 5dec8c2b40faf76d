/*
 * Builds the pieces that a section page is made of: a scrolling column, a lead paragraph and a
 * list row. The column's layout ends in a stretch, and widgets are added ahead of it so they stack
 * from the top. A row becomes interactive only when it is given an action: that decides its sign,
 * cursor, focus and highlight. Pointer events change the hover flag, the fade moves m_progress
 * towards it, and each step repaints the row with the look worked out from that progress.
 */
#include "App/Kit/SectionPieces.h"

#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

SectionBody::SectionBody(QWidget* parent) : QScrollArea(parent), m_column(new QWidget), m_layout(new QVBoxLayout(m_column))
{
    setFrameShape(QFrame::NoFrame);
    // No Tab stop of its own, which would show no focus: Tab goes to the column's first control,
    // and the column still scrolls to the control that takes the focus.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only a column taller than the section scrolls; one that fits shows no empty track.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The page follows the viewport's width, so the column is laid out anew on resize instead of
    // being cut off, there being no horizontal scroll bar.
    setWidgetResizable(true);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(14);
    m_layout->addStretch(1);
    m_column->setMaximumWidth(860);
    m_column->setObjectName(u"sectionColumn"_s);
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(28, 22, 28, 22);
    row->setSpacing(0);
    // The column takes all the width up to its maximum. Beyond that the empty stretch takes the
    // rest, which keeps the column at the leading edge rather than centred.
    row->addWidget(m_column, 1);
    row->addStretch(0);
    setWidget(page);
    // This must come after setWidget, which turns the page's background filling on.
    page->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void SectionBody::addWidget(QWidget* widget)
{
    // The last layout item is the stretch from the constructor, so count() - 1 is the place just
    // before it. The first widget goes in at 0, the second at 1.
    m_layout->insertWidget(m_layout->count() - 1, widget);
}

SectionLead::SectionLead(const QString& text, QWidget* parent)
    : QWidget(parent), m_label(new KitLabel(text, Theme::font(Theme::calloutSize), KitLabel::Ink::secondary, this))
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_label);
}

RowItem::Look RowItem::look(bool hasAction, double hover)
{
    if (!hasAction)
        return {};
    return {1 + 0.6 * hover, hover >= 0.5};
}

RowItem::RowItem(std::optional<QString> icon, const QString& title, std::optional<QString> subtitle,
                 std::optional<QString> meta, std::function<void()> action, QString actionSymbol, QWidget* trailing,
                 QWidget* parent)
    : QWidget(parent), m_action(std::move(action))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(10);
    if (icon) {
        auto* glyph = new KitLabel(*icon, symbolFont(16), KitLabel::Ink::accent, this);
        glyph->setObjectName(u"icon"_s);
        glyph->setFixedWidth(20);
        glyph->setAlignment(Qt::AlignCenter);
        row->addWidget(glyph);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new KitLabel(title, Theme::font(Theme::calloutSize, QFont::Medium), KitLabel::Ink::primary, this);
    heading->setObjectName(u"title"_s);
    heading->setMaxLines(2);
    texts->addWidget(heading);
    if (shows(subtitle)) {
        auto* sub = new KitLabel(*subtitle, Theme::font(Theme::captionSize), KitLabel::Ink::secondary, this);
        sub->setObjectName(u"subtitle"_s);
        texts->addWidget(sub);
    }
    // The texts take all spare width, which pushes the meta text, trailing widget and sign to the
    // right edge.
    row->addLayout(texts, 1);
    row->addSpacing(8);
    if (shows(meta)) {
        auto* m = new KitLabel(*meta, Theme::font(Theme::captionSize), KitLabel::Ink::tertiary, this);
        m->setObjectName(u"meta"_s);
        m->setWordWrap(false);
        m->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        row->addWidget(m);
    }
    if (trailing)
        row->addWidget(trailing);
    // Without an action the row stays out of the Tab order and shows no hand cursor.
    if (m_action) {
        auto* sign = new KitLabel(actionSymbol, symbolFont(Theme::captionSize + 3), KitLabel::Ink::tertiary, this);
        sign->setObjectName(u"actionSymbol"_s);
        sign->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        row->addWidget(sign);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    m_fade.setDuration(120);
    m_fade.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toDouble();
        update();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void RowItem::setHover(bool hover)
{
    if (m_hover == hover)
        return;
    m_hover = hover;
    // The flag is kept for rows without an action too, but they have no highlight to fade.
    if (!m_action)
        return;
    m_fade.stop();
    // Starting from the current progress avoids a jump when the pointer turns back midway: leaving
    // at 0.4 fades from 0.4 to 0.
    m_fade.setStartValue(m_progress);
    m_fade.setEndValue(hover ? 1.0 : 0.0);
    m_fade.start();
}

void RowItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = Theme::tokens();
    const Look l = look(bool(m_action), m_progress);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(t.surface, l.fillFactor));
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    p.setPen(QPen(l.strongBorder ? t.lineStrong : t.line, 1));
    p.setBrush(Qt::NoBrush);
    // A pen 1 wide straddles its path, so half a unit of inset keeps the border inside the widget,
    // and the radius shrinks by the same half.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
    if (hasFocus())
        drawFocusRing(p, QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 11.75);
}

void RowItem::enterEvent(QEnterEvent*)
{
    setHover(true);
}

void RowItem::leaveEvent(QEvent*)
{
    setHover(false);
}

void RowItem::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the row does nothing, so a press can be called off by dragging away.
    if (m_action && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_action();
}

void RowItem::keyPressEvent(QKeyEvent* event)
{
    if (m_action && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        m_action();
        return;
    }
    // Keys the row does not use go to the base class, which lets the parent have them.
    QWidget::keyPressEvent(event);
}

} // namespace zuvex
