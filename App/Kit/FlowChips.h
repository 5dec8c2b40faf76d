#pragma once

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <optional>

namespace zuvex {

//! Lays items out left to right in rows that wrap, each item at its ideal size, rows aligned
//! to the left and items to the top of their row.
class ChipsLayout final : public QLayout
{
public:
    //! Each item at its ideal size; no width means one row.
    static QSizeF size(const QList<QSizeF>& items, std::optional<qreal> width, qreal spacing);
    //! Each item's top-left point within `bounds`.
    static QList<QPointF> placement(const QList<QSizeF>& items, const QRectF& bounds, qreal spacing);

    explicit ChipsLayout(qreal spacing, QWidget* parent = nullptr);
    ~ChipsLayout() override;

    qreal chipSpacing() const { return m_spacing; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override;

private:
    QList<QSizeF> ideals() const;

    qreal m_spacing;
    QList<QLayoutItem*> m_items;
};

//! Chips that wrap in rows, 6 points apart.
class FlowChips final : public QWidget
{
    Q_OBJECT

public:
    explicit FlowChips(QWidget* parent = nullptr);

    void addWidget(QWidget* widget);
    //! Removes and deletes every item.
    void clear();
    ChipsLayout* chipsLayout() const { return m_layout; }

private:
    ChipsLayout* m_layout;
};

} // namespace zuvex
