#pragma once

#include <QLabel>

#include <optional>

namespace zuvex {

//! A label of plain text (never guessed as HTML) in one of the palette's text colours, wrapping
//! to its width and, when asked, cut to a number of lines with an ellipsis.
class KitLabel final : public QLabel
{
    Q_OBJECT

public:
    enum class Ink { primary, secondary, tertiary, accent };

    KitLabel(const QString& text, const QFont& font, Ink ink = Ink::primary, QWidget* parent = nullptr);

    void setInk(Ink ink);
    //! A colour of the caller's drawn instead of the ink; none returns to the ink.
    void setCustomColor(std::optional<QColor> color);
    //! 0: as many lines as the text needs.
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    //! The lines the text takes at `width`, after the cut.
    QStringList shownLines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Ink m_ink;
    std::optional<QColor> m_customColor;
    int m_maxLines = 0;
};

} // namespace zuvex
