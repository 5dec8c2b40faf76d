#pragma once

#include <QFrame>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace zuvex {

class KitLabel;

//! The small turning sign a section shows in place of its content while it loads.
class BusySpinner final : public QWidget
{
    Q_OBJECT

public:
    explicit BusySpinner(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation m_turn;
};

//! A masked one-line entry for a key or token, in a rounded well. What is typed never leaves the
//! field but through text(): it cannot be copied out, and Return does nothing.
class SecretField final : public QFrame
{
    Q_OBJECT

public:
    explicit SecretField(const QString& placeholder, QWidget* parent = nullptr);

    QString text() const;
    void clear();
    void setPlaceholder(const QString& placeholder);
    QLineEdit* entry() const { return m_entry; }

Q_SIGNALS:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* m_entry;
};

//! Calls `start` once, when `widget` is first shown: a section reads the console only once seen.
void onFirstShow(QWidget* widget, std::function<void()> start);

//! A section's failure line, named "failure"; empty until showFailure gives it a text.
KitLabel* failureLine(double pointSize);

//! The failure line of a section, in the alarm red of the widget's appearance; hidden when empty.
void showFailure(KitLabel* label, const std::optional<QString>& failure);

//! Opens an http or https address in the default browser; any other text does nothing.
void openInBrowser(const QString& address);

} // namespace zuvex
