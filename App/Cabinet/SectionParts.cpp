/*
 * Supplies small pieces for the sections: a spinner, a password field, failure labels, a hook for
 * a widget's first appearance and the opening of web links. The widgets draw themselves with the
 * theme, and the hook works through an event filter owned by the widget it watches.
 */
#include "App/Cabinet/SectionParts.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/Panel.h"
#include "App/Kit/RichText.h"
#include "App/Kit/Theme.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QUrl>

namespace zuvex {

namespace {

//! Calls back on events of one type sent to the widget it belongs to, once or each time.
class EventHook final : public QObject
{
public:
    // Being a child of the widget, the hook is deleted with it and needs no other owner.
    EventHook(QWidget* widget, QEvent::Type type, bool once, std::function<void()> call)
        : QObject(widget), m_type(type), m_once(once), m_call(std::move(call))
    {
        widget->installEventFilter(this);
    }

    // Returns false on every path, so the widget still receives the event; the callback runs
    // before the widget handles it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent() || event->type() != m_type)
            return false;
        if (!m_once) {
            m_call();
            return false;
        }
        // The filter is removed first, so a further event of the same type during the call can't
        // run it twice. The deletion is deferred because this object is still executing, and the
        // callback is moved to a local so that it survives even if the call destroys the widget
        // and this hook with it.
        watched->removeEventFilter(this);
        deleteLater();
        const std::function<void()> call = std::move(m_call);
        call();
        return false;
    }

private:
    QEvent::Type m_type;
    bool m_once;
    std::function<void()> m_call;
};

} // namespace

BusySpinner::BusySpinner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("busy"));
    setFixedSize(18, 18);
    // One full turn a second, repeated without end until it is stopped.
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(1000);
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

// The animation runs only between show and hide, so a hidden spinner causes no repaints.
void BusySpinner::showEvent(QShowEvent*)
{
    m_turn.start();
}

void BusySpinner::hideEvent(QHideEvent*)
{
    m_turn.stop();
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::tokens().secondary, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise. The minus sign makes it turn
    // clockwise: at 90 degrees the start is -1440. The arc spans 270 degrees, and the 2 pixel
    // inset leaves room for the pen's width.
    const int start = int(-m_turn.currentValue().toDouble() * 16);
    p.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), start, 270 * 16);
}

SecretField::SecretField(const QString& placeholder, QWidget* parent) : QFrame(parent), m_entry(new QLineEdit(this))
{
    setFrameShape(QFrame::NoFrame);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(10, 10, 10, 10);
    box->addWidget(m_entry);
    m_entry->setFrame(false);
    m_entry->setEchoMode(QLineEdit::Password);
    m_entry->setPlaceholderText(placeholder);
    m_entry->setFont(Theme::font(Theme::bodySize));
    m_entry->setContextMenuPolicy(Qt::NoContextMenu);
    m_entry->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The well is drawn by the frame; the entry itself is see-through.
    QPalette clear = m_entry->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_entry->setPalette(clear);
    connect(m_entry, &QLineEdit::textChanged, this, &SecretField::textChanged);
    // Focus given to the frame goes to the entry, so callers can treat the whole field as one
    // input.
    setFocusProxy(m_entry);
}

QString SecretField::text() const
{
    return m_entry->text();
}

void SecretField::clear()
{
    m_entry->clear();
}

void SecretField::setPlaceholder(const QString& placeholder)
{
    m_entry->setPlaceholderText(placeholder);
}

void SecretField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Panel::paint(p, QRectF(rect()), Panel::Shape{.fill = 1, .border = false, .radius = 12, .inset = false});
}

// A widget that is already visible isn't called back until it is hidden and shown again.
void onFirstShow(QWidget* widget, std::function<void()> start)
{
    new EventHook(widget, QEvent::Show, true, std::move(start));
}

KitLabel* failureLine(double pointSize)
{
    auto* line = new KitLabel(QString(), Theme::font(pointSize));
    line->setObjectName(QStringLiteral("failure"));
    return line;
}

// Visibility depends on whether there is a failure, not on its text: an empty string still shows
// the label, and only nullopt hides it.
void showFailure(KitLabel* label, const std::optional<QString>& failure)
{
    label->setText(failure.value_or(QString()));
    label->setStateInk(KitLabel::Ink::danger);
    label->setVisible(failure.has_value());
}

// An address that isWebLink() refuses is ignored without any message, so other kinds of address
// never reach the desktop's handlers.
void openInBrowser(const QString& address)
{
    if (RichText::isWebLink(address))
        QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

} // namespace zuvex
