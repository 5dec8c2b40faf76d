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
    //! Roles, not colours: each is read from the tokens at every paint, so a look change
    //! recolours the label.
    enum class Ink { primary, secondary, tertiary, accent, accentInk, danger, ok, warning };

    KitLabel(const QString& text, const QFont& font, Ink ink = Ink::primary, QWidget* parent = nullptr);

    void setInk(Ink ink);
    //! The ink of a state (a failure, a success) drawn instead of the label's own, at a share of
    //! its opacity; none returns to the label's own ink.
    void setStateInk(std::optional<Ink> ink, double opacity = 1.0);
    //! The colour the label draws its text in now.
    QColor shownColor() const;
    static QColor colorOf(Ink ink);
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
    std::optional<Ink> m_stateInk;
    double m_stateOpacity = 1.0;
    int m_maxLines = 0;
};

} // namespace zuvex
