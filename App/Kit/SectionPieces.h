#pragma once

#include "App/Kit/KitLabel.h"

#include <QScrollArea>
#include <QVariantAnimation>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace zuvex {

//! The scrolling column of a cabinet or settings section: at most 860 points wide, at the
//! leading edge, 28 points from the sides and 22 from top and bottom, pieces 14 apart.
class SectionBody final : public QScrollArea
{
    Q_OBJECT

public:
    explicit SectionBody(QWidget* parent = nullptr);

    void addWidget(QWidget* widget);
    QWidget* column() const { return m_column; }

private:
    QWidget* m_column;
    QVBoxLayout* m_layout;
};

//! The explanatory paragraph at the top of a section.
class SectionLead final : public QWidget
{
    Q_OBJECT

public:
    explicit SectionLead(const QString& text, QWidget* parent = nullptr);
    KitLabel* label() const { return m_label; }

private:
    KitLabel* m_label;
};

//! A list row: icon, title (two lines at most), subtitle, meta text, an optional trailing view
//! and, with an action, a sign at the right and a highlight under the pointer.
class RowItem final : public QWidget
{
    Q_OBJECT

public:
    struct Look
    {
        //! Of the surface colour's own opacity.
        double fillFactor = 1;
        bool strongBorder = false;
    };
    static Look look(bool hasAction, double hover);
    //! Whether an optional text shows at all (absent or empty does not).
    static bool shows(const std::optional<QString>& text) { return text && !text->isEmpty(); }

    //! `icon` and `actionSymbol` are glyphs from symbolGlyph.
    RowItem(std::optional<QString> icon, const QString& title, std::optional<QString> subtitle,
            std::optional<QString> meta, std::function<void()> action, QString actionSymbol,
            QWidget* trailing = nullptr, QWidget* parent = nullptr);

    bool hovered() const { return m_hover; }
    bool hasAction() const { return bool(m_action); }
    double hoverProgress() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setHover(bool hover);

    std::function<void()> m_action;
    bool m_hover = false;
    double m_progress = 0;
    QVariantAnimation m_fade;
};

} // namespace zuvex
