#pragma once

namespace zuvex {

class SettingsWindow;
struct ShellContext;

//! Tells the settings window how each section is made: the one place that knows every section.
void registerSettingsSections(SettingsWindow& window, const ShellContext& context);

} // namespace zuvex
