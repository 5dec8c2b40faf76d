#pragma once

#include "App/Kit/SpinButton.h"

namespace zuvex {

//! The toolbar's refresh button: its arrow turns, one turn in 0.9 s, while a refresh runs.
class RefreshButton final : public SpinButton
{
    Q_OBJECT

public:
    explicit RefreshButton(QWidget* parent = nullptr);
};

} // namespace zuvex
