#pragma once

class QLayout;

namespace zuvex {

//! Empties a layout of its rows, nested layouts and all. The widgets leave the widget tree at once
//! but are deleted later: the click that led here may still be on its way through one of them.
void clearRows(QLayout* layout);

} // namespace zuvex
