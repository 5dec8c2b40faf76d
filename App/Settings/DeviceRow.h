#pragma once

#include "ZuvexCore/Cabinet/PairedDevice.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace zuvex {

class KitLabel;

//! One signed-in device of the account on a card: its symbol, name, when it was last seen and,
//! for any device but this one, a button that signs it out.
class DeviceRow final : public QWidget
{
    Q_OBJECT

public:
    DeviceRow(PairedDevice device, bool current, std::function<void()> forget, QWidget* parent = nullptr);

    //! The symbol name for a device name: the first of phone, tablet, browser that the lower-cased
    //! name speaks of, else a computer.
    static QString symbolName(const QString& name);
    //! "был " and the short date; nothing without a time.
    static std::optional<QString> lastSeenText(std::optional<double> lastSeenAt,
                                               const QDateTime& now = QDateTime::currentDateTime());

    const PairedDevice& device() const { return m_device; }
    bool current() const { return m_current; }
    //! Null for this device's own row.
    QAbstractButton* forgetButton() const { return m_forget; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PairedDevice m_device;
    bool m_current;
    QString m_glyph;
    QAbstractButton* m_forget = nullptr;
};

} // namespace zuvex
