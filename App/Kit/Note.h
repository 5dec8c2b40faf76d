#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace zuvex {

class KitLabel;

//! A dim explanatory caption that wraps and is never shortened.
class Note final : public QWidget
{
    Q_OBJECT

public:
    explicit Note(const QString& text, QWidget* parent = nullptr);

    //! The colour a caller sets around the note; none is the tertiary text colour.
    void setTint(std::optional<QColor> tint);
    //! The drawn colour: the tint at the tertiary strength, or the tertiary colour.
    static QColor shownColor(const std::optional<QColor>& tint, const QPalette& palette);

    QString text() const;
    void setText(const QString& text);
    KitLabel* label() const { return m_label; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();

    KitLabel* m_label;
    std::optional<QColor> m_tint;
};

} // namespace zuvex
