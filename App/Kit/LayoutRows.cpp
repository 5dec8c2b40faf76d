#include "App/Kit/LayoutRows.h"

#include <QLayout>
#include <QWidget>

namespace zuvex {

void clearRows(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            // Its widgets belong to the layout's widget, not to it: they would outlive it on screen.
            clearRows(inner);
        }
        delete item;
    }
}

} // namespace zuvex
