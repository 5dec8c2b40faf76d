/*
 * Combines a frameless line edit and an eye button inside a well that the frame paints itself. One
 * flag, m_visible, decides the echo mode and the look of the button; toggleVisible() flips it and
 * updateEye() carries it over to the button. The entry's signals are forwarded as the field's own,
 * and its focus changes repaint the outline.
 */
#include "App/Kit/PasswordField.h"

#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The eye: a symbol glyph tinted by the field's state.
class EyeButton final : public QToolButton
{
public:
    using QToolButton::QToolButton;
    // Setting this does not repaint the button; updateEye() asks for that.
    bool accent = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const Tokens t = Theme::tokens();
        p.setFont(symbolFont(16));
        p.setPen(accent ? t.accentInk : t.secondary);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

PasswordField::Eye PasswordField::eye(bool visible)
{
    // The glyph and tooltip name what a click will do, while the accent marks the present state: a
    // shown password gets the crossed eye and the accent.
    if (visible)
        return {symbolGlyph(u"eye.slash"), u"Скрыть пароль"_s, true};
    return {symbolGlyph(u"eye"), u"Показать пароль"_s, false};
}

PasswordField::PasswordField(const QString& placeholder, int fieldPadding, QWidget* parent)
    : QFrame(parent), m_entry(new QLineEdit(this)), m_eye(new EyeButton(this))
{
    setFrameShape(QFrame::NoFrame);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, fieldPadding, 4, fieldPadding);
    row->setSpacing(4);
    m_entry->setObjectName(u"password"_s);
    m_entry->setPlaceholderText(placeholder);
    m_entry->setFrame(false);
    m_entry->setEchoMode(QLineEdit::Password);
    m_entry->setFont(Theme::font(Theme::bodySize));
    // The entry's own background is cleared so that the well painted beneath it shows through.
    QPalette clear = m_entry->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_entry->setPalette(clear);
    // Focus arrives at the entry and not at this frame, so the frame has to watch the entry's
    // events to know when to repaint.
    m_entry->installEventFilter(this);
    row->addWidget(m_entry, 1);
    m_eye->setObjectName(u"eye"_s);
    m_eye->setFixedSize(30, 26);
    m_eye->setCursor(Qt::PointingHandCursor);
    // The eye can be reached with Tab, but a click on it does not take the focus.
    m_eye->setFocusPolicy(Qt::TabFocus);
    row->addWidget(m_eye);
    connect(m_eye, &QToolButton::clicked, this, &PasswordField::toggleVisible);
    connect(m_entry, &QLineEdit::returnPressed, this, &PasswordField::submitted);
    connect(m_entry, &QLineEdit::textChanged, this, &PasswordField::textChanged);
    setFocusProxy(m_entry);
    updateEye();
}

QString PasswordField::text() const
{
    return m_entry->text();
}

void PasswordField::setText(const QString& text)
{
    // A text that differs from the current one also comes out through textChanged, as typing does.
    m_entry->setText(text);
}

void PasswordField::toggleVisible()
{
    m_visible = !m_visible;
    m_entry->setEchoMode(m_visible ? QLineEdit::Normal : QLineEdit::Password);
    updateEye();
    m_entry->setFocus(Qt::OtherFocusReason);
}

void PasswordField::updateEye()
{
    const Eye e = eye(m_visible);
    m_eye->setText(e.symbol);
    m_eye->setToolTip(e.tooltip);
    m_eye->setAccessibleName(e.tooltip);
    // The cast holds because the constructor always makes the button an EyeButton.
    static_cast<EyeButton*>(m_eye)->accent = e.accent;
    m_eye->update();
}

bool PasswordField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_entry && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // The event is passed on, so the entry still handles its own focus change.
    return QFrame::eventFilter(watched, event);
}

void PasswordField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = Theme::tokens();
    p.setPen(Qt::NoPen);
    p.setBrush(t.faint);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    p.setPen(QPen(m_entry->hasFocus() ? withOpacity(t.accent, 0.7) : t.line, 1));
    p.setBrush(Qt::NoBrush);
    // The outline runs half a point inside the fill, so its radius is 12 less 0.5, which keeps
    // both corners concentric.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
}

} // namespace zuvex
