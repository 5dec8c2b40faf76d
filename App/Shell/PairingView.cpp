#include "App/Shell/PairingView.h"

#include "App/Kit/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

// Until the pairing form is built the screen only says where the user is.
PairingView::PairingView(RelayStore*, Preferences*, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"pairing"_s);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(u"Устройство не привязано к консоли"_s, this);
    label->setFont(Theme::font(15, QFont::DemiBold));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

} // namespace zuvex
