#pragma once

#include <QWidget>

namespace zuvex {

class Preferences;
class RelayStore;

//! The screen the main window shows while the device is not paired with a console.
class PairingView final : public QWidget
{
    Q_OBJECT

public:
    PairingView(RelayStore* store, Preferences* preferences, QWidget* parent = nullptr);
};

} // namespace zuvex
