#include "App/Session/PasteWatcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace zuvex {

namespace {

// The V key's place: evdev code 47, plus the offset of 8 that X11 and Wayland keycodes carry.
constexpr quint32 kVScanCode = 55;
// Caps Lock in the native modifier state of both X11 and Wayland (the xkb "Lock" modifier).
constexpr quint32 kLockMask = 0x2;

} // namespace

PasteWatcher::PasteWatcher(QObject* parent)
    : QObject(parent)
{
}

PasteWatcher::~PasteWatcher()
{
    stop();
}

void PasteWatcher::start(QWidget* field)
{
    if (m_field || !field)
        return;
    m_field = field;
    field->installEventFilter(this);
}

void PasteWatcher::stop()
{
    if (m_field)
        m_field->removeEventFilter(this);
    m_field.clear();
}

bool PasteWatcher::isPasteKey(const QKeyEvent& event)
{
    if (event.modifiers() != Qt::ControlModifier || (event.nativeModifiers() & kLockMask))
        return false;
    if (event.key() == Qt::Key_V)
        return true;
    return event.nativeScanCode() == kVScanCode;
}

bool PasteWatcher::handleKeyDown(const QKeyEvent& event)
{
    if (!m_active || !isPasteKey(event))
        return false;
    const std::optional<PastedImages::Found> found = PastedImages::read(QGuiApplication::clipboard()->mimeData());
    if (!found)
        return false;
    if (m_onImages)
        m_onImages(*found);
    return true;
}

bool PasteWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::ShortcutOverride) {
            // Keep a window-wide Ctrl+V shortcut from taking the press before the field sees it.
            if (m_active && isPasteKey(*key))
                event->accept();
            return false;
        }
        return handleKeyDown(*key);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zuvex
