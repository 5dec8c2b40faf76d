#pragma once

class QLayout;
class QStackedWidget;

namespace zuvex {

//! Shows one page of a stack of states and sizes the stack by that page alone, so a short state
//! (a spinner, a line of text) does not take the height of the tallest one.
void showStatePage(QStackedWidget* stack, int page);

//! Empties a layout of rows. The rows go out of the widget tree at once but are deleted later,
//! since the click that led here may still be on its way through one of their buttons.
void clearRows(QLayout* layout);

} // namespace zuvex
