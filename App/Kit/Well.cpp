/*
 * Wraps a single widget in a padded panel that owns it and hands keyboard focus on to it.
 */
#include "App/Kit/Well.h"

#include <QHBoxLayout>

namespace zuvex {

Well::Well(QWidget* content, QMargins padding, Shape shape, QWidget* parent) : Panel(shape, parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding);
    content->setParent(this);
    layout->addWidget(content);
    setFocusProxy(content);
}

} // namespace zuvex
