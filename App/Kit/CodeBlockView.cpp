/*
 * Shows a block of code with an optional language label and a copy button floating over its top
 * right corner. The text sits in a scroll area fixed to the full height of the content, so only
 * long lines scroll, sideways. The button belongs to no layout: resizeEvent() places it, and
 * copy() calls that again whenever the title, and with it the button's width, changes. A scheduled
 * callback on the supplied clock restores the title.
 */
#include "App/Kit/CodeBlockView.h"

#include "App/Kit/Theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace zuvex {

namespace {

// The small copy button: surface fill, line border, radius 6.
class CopyButton final : public QPushButton
{
public:
    using QPushButton::QPushButton;

    // Leaves 8 points at each side of the title and 4 above and below. The caller has to resize
    // the button to this after a new title, as no layout does it.
    QSize sizeHint() const override
    {
        const QFontMetrics m(font());
        return {m.horizontalAdvance(text()) + 16, m.height() + 8};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Tokens t = Theme::tokens();
        p.setPen(Qt::NoPen);
        p.setBrush(t.surface);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        p.setPen(QPen(t.line, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
        // Depends on a repaint when the pointer enters or leaves, which WA_Hover, set where the
        // button is made, brings about.
        p.setPen(underMouse() ? t.primary : t.secondary);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

QString CodeBlockView::copyTitle(bool copied)
{
    return copied ? u"Скопировано"_s : u"Копировать"_s;
}

// The clock is kept as a plain pointer and used at each copy, so it must outlive this view.
CodeBlockView::CodeBlockView(QString text, std::optional<QString> language, QWidget* parent, Clock* clock)
    : QFrame(parent), m_text(std::move(text)), m_clock(clock)
{
    setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    // 12 × 10, and 80 more at the trailing side so the button never covers the first line.
    column->setContentsMargins(12, 10, 12 + 80, 10);
    column->setSpacing(6);
    if (language) {
        auto* label = new QLabel(*language);
        label->setObjectName(u"language"_s);
        // Plain text is forced here and for the code below, since a QLabel would otherwise guess
        // the format and could render tags in the text as markup.
        label->setTextFormat(Qt::PlainText);
        label->setFont(Theme::font(Theme::caption2Size, QFont::Medium));
        label->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(label);
    }
    auto* code = new QLabel(m_text);
    code->setObjectName(u"code"_s);
    code->setTextFormat(Qt::PlainText);
    code->setFont(Theme::monospace(12.5));
    code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(code);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"codeScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // Hidden bars take no room from the fixed height; the content can still be scrolled by wheel
    // or touchpad.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(inner);
    // Neither the viewport nor the inner widget fills its background, so the rounded ground drawn
    // in paintEvent() stays visible behind the code.
    scroll->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    // Measured once, after the labels have their fonts and are in the column; anything that
    // changes the content's height later would have to set this again.
    scroll->setFixedHeight(inner->sizeHint().height());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Made as a child of the view itself, not of the scrolled widget, so it stays in place while
    // the code scrolls.
    m_button = new CopyButton(copyTitle(false), this);
    m_button->setObjectName(u"copy"_s);
    m_button->setFont(Theme::font(Theme::captionSize));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setAttribute(Qt::WA_Hover);
    m_button->resize(m_button->sizeHint());
    connect(m_button, &QPushButton::clicked, this, &CodeBlockView::copy);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Puts the whole text on the clipboard, whatever is selected, and shows the copied title for a
// while. With clicks at 0 and 1000 ms the title returns at 1500 ms, only 500 ms after the second
// click; the later reset then sets the same title again.
void CodeBlockView::copy()
{
    QGuiApplication::clipboard()->setText(m_text);
    m_copied = true;
    m_button->setText(copyTitle(true));
    m_button->resize(m_button->sizeHint());
    // The new title changed the button's width, so its right edge has to be aligned again; a null
    // event is fine because the handler does not read it.
    resizeEvent(nullptr);
    // Every click schedules its own reset; the first one ends the copied title.
    m_resets.push_back(m_clock->schedule(1500ms, [this] {
        m_copied = false;
        m_button->setText(copyTitle(false));
        m_button->resize(m_button->sizeHint());
        resizeEvent(nullptr);
    }));
}

void CodeBlockView::resizeEvent(QResizeEvent*)
{
    // Keeps 6 points to the right and top edges: in a view 400 wide a button 90 wide goes to x =
    // 304 and ends at 394.
    m_button->move(width() - m_button->width() - 6, 6);
    m_button->raise();
}

void CodeBlockView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = Theme::tokens();
    p.setPen(Qt::NoPen);
    p.setBrush(t.faint);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    p.setPen(QPen(t.line, 1));
    p.setBrush(Qt::NoBrush);
    // The outline is inset by half a point, and its radius with it, 8 - 0.5 = 7.5, so the widget's
    // edge does not cut the stroke.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
}

} // namespace zuvex
