#pragma once

#include "App/Session/PastedImages.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QKeyEvent;

namespace zuvex {

//! Catches Ctrl+V on the composer's field before the field pastes: when the clipboard brings
//! image files or a picture rather than text, they go to `onImages` and the key press is swallowed.
class PasteWatcher final : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const PastedImages::Found&)>;

    explicit PasteWatcher(QObject* parent = nullptr);
    ~PasteWatcher() override;

    bool active() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    void setOnImages(Handler handler) { m_onImages = std::move(handler); }
    //! Watches the key presses of `field` (borrowed) unless it watches one already.
    void start(QWidget* field);
    void stop();
    bool started() const { return !m_field.isNull(); }

    //! Ctrl and nothing else (Caps Lock off), with V: by its key or by its place on the keyboard,
    //! so that it also works with a Cyrillic layout.
    static bool isPasteKey(const QKeyEvent& event);
    //! True when the press is swallowed.
    bool handleKeyDown(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_active = false;
    Handler m_onImages;
    QPointer<QWidget> m_field;
};

} // namespace zuvex
