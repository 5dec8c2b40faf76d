#pragma once

#include "App/Kit/KitLabel.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace zuvex {

//! A dim explanatory caption that wraps and is never shortened.
class Note final : public QWidget
{
    Q_OBJECT

public:
    explicit Note(const QString& text, QWidget* parent = nullptr);

    //! The ink a caller sets around the note (a failure's danger); none is the tertiary text
    //! colour. A role, so that a look change recolours it.
    void setTint(std::optional<KitLabel::Ink> tint);
    //! The drawn colour: the tint's own colour, which stays readable, or the tertiary colour.
    static QColor shownColor(const std::optional<KitLabel::Ink>& tint);

    QString text() const;
    void setText(const QString& text);
    KitLabel* label() const { return m_label; }

private:
    KitLabel* m_label;
};

} // namespace zuvex
