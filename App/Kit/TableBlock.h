#pragma once

#include <QFrame>
#include <QList>
#include <QStringList>

class QGridLayout;

namespace zuvex {

//! A pipe table: a header row on the faint fill, dividers between body rows, cells that share
//! the width and wrap; it never scrolls sideways.
class TableBlock final : public QFrame
{
    Q_OBJECT

public:
    TableBlock(QStringList header, QList<QStringList> rows, QWidget* parent = nullptr, bool webLinksOnly = false);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QGridLayout* m_grid;
    int m_rows;
};

} // namespace zuvex
