#pragma once

#include "App/Kit/LayoutRows.h"

class QStackedWidget;

namespace zuvex {

//! Shows one page of a stack of states and sizes the stack by that page alone, so a short state
//! (a spinner, a line of text) does not take the height of the tallest one.
void showStatePage(QStackedWidget* stack, int page);

} // namespace zuvex
