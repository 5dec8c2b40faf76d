#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace zuvex {

//! An icon-only button: one glyph (from symbolGlyph) in a square frame, in the secondary text colour unless
//! given another, optionally on a filled rounded square. Carries its tooltip as accessible name.
class SymbolButton : public QAbstractButton
{
    Q_OBJECT

public:
    SymbolButton(const QString& glyph, const QString& tip, int side = 26, QWidget* parent = nullptr);

    void setGlyph(const QString& glyph, double size, bool bold = false);
    const QString& glyph() const { return m_glyph; }
    void setTip(const QString& tip);
    //! Draws the glyph in this colour instead of the secondary text colour.
    void setInk(std::optional<QColor> ink);
    //! A rounded square of this colour behind the glyph.
    void setFill(std::optional<QColor> fill, double radius);
    //! The whole button drawn at this opacity.
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }
    //! The pointer is over the button.
    bool hovered() const { return m_hover; }
    void setSide(int side);

    QSize sizeHint() const override { return {m_side, m_side}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_glyph;
    double m_size = 13;
    bool m_bold = false;
    int m_side;
    std::optional<QColor> m_ink;
    std::optional<QColor> m_fill;
    double m_radius = 8;
    double m_opacity = 1;
    bool m_hover = false;
};

} // namespace zuvex
