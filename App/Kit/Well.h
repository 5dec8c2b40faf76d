#pragma once

#include "App/Kit/Panel.h"

#include <QMargins>

namespace zuvex {

//! One field on a faint rounded ground, at the given padding; the ground passes focus on to it.
class Well final : public Panel
{
    Q_OBJECT

public:
    //! `content` is taken over.
    Well(QWidget* content, QMargins padding, Shape shape = {}, QWidget* parent = nullptr);
};

} // namespace zuvex
