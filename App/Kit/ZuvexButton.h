#pragma once

#include <QPushButton>

namespace zuvex {

//! A push button drawn in one of the two button styles of the application, or plain: a label
//! in the secondary colour with no chrome.
class ZuvexButton final : public QPushButton
{
    Q_OBJECT

public:
    enum class Kind { primary, bordered, plain };

    ZuvexButton(Kind kind, const QString& text, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    //! A symbol glyph (from symbolGlyph) drawn before the label.
    void setSymbol(const QString& glyph);
    const QString& symbol() const { return m_symbol; }
    //! The label in the danger colour, for a button that removes or ends something.
    void setDestructive(bool destructive);
    bool destructive() const { return m_destructive; }
    bool hovered() const { return m_hover; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    //! The label as painted: whole at the hinted width, cut with "…" only when squeezed.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Kind m_kind;
    QString m_symbol;
    bool m_destructive = false;
    bool m_hover = false;
};

} // namespace zuvex
