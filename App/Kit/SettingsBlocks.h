#pragma once

#include "App/Kit/Hint.h"

#include <QWidget>

#include <optional>

namespace zuvex {

class KitLabel;
class Preferences;
class Switch;

// The pieces the settings and cabinet pages are built from. None reacts to the pointer but the
// help mark a block may carry, and their cards never show the selected or hovered look.

//! A titled block: the heading (with a help mark when a topic is given), the content at full
//! width, and a note under it that wraps.
class Block final : public QWidget
{
    Q_OBJECT

public:
    //! `content` is taken over.
    Block(const QString& title, std::optional<QString> note, std::optional<Hint> hint, QWidget* content,
          QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }

private:
    QWidget* m_content;
};

//! A field with its caption above it, at most 420 points wide.
class FieldLabel final : public QWidget
{
    Q_OBJECT

public:
    FieldLabel(const QString& title, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }

private:
    QWidget* m_content;
};

//! A small heading in capitals.
class GroupTitle final : public QWidget
{
    Q_OBJECT

public:
    explicit GroupTitle(const QString& text, QWidget* parent = nullptr);

    //! The text as shown.
    QString shownText() const;

private:
    KitLabel* m_label;
};

//! A label at full width and a switch after it.
class SwitchRow final : public QWidget
{
    Q_OBJECT

public:
    //! `label` is taken over; `accessibleName` names the switch for assistive tools.
    SwitchRow(QWidget* label, const QString& accessibleName, QWidget* parent = nullptr);
    //! A label of one text.
    explicit SwitchRow(const QString& text, QWidget* parent = nullptr);

    bool isOn() const;
    //! Shows a value without announcing it.
    void setOn(bool on);
    Switch* toggle() const { return m_switch; }
    QWidget* label() const { return m_label; }

Q_SIGNALS:
    //! The user flipped the switch.
    void flipped(bool on);

private:
    QWidget* m_label;
    Switch* m_switch;
};

//! A card with a switch that mirrors one Boolean preference: read each time the row comes on
//! screen (`byDefault` unless a Boolean is stored), written at once when flipped.
class ToggleRow final : public QWidget
{
    Q_OBJECT

public:
    ToggleRow(const QString& title, const QString& note, QString key, bool byDefault, Preferences* preferences,
              QWidget* parent = nullptr);

    bool isOn() const;
    SwitchRow* row() const { return m_row; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_key;
    bool m_byDefault;
    Preferences* m_preferences;
    SwitchRow* m_row;
};

//! A card that shows an on/off state: the symbol (green while on), title and subtitle; at most
//! 560 points wide.
class StateRow final : public QWidget
{
    Q_OBJECT

public:
    //! `symbol` is a symbol name of the kit's map.
    StateRow(const QString& symbol, bool on, const QString& title, const QString& subtitle,
             QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    void setState(bool on, const QString& title, const QString& subtitle);

private:
    void syncSymbol();

    bool m_on;
    KitLabel* m_symbol;
    KitLabel* m_title;
    KitLabel* m_subtitle;
};

//! A numbered step on a card: the number in an accent circle, the title and the content; at
//! most 680 points wide.
class StepCard final : public QWidget
{
    Q_OBJECT

public:
    StepCard(int number, const QString& title, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }

private:
    QWidget* m_content;
};

} // namespace zuvex
