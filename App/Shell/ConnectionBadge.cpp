#include "App/Shell/ConnectionBadge.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/Look.h"
#include "App/Kit/PulseDot.h"
#include "App/Kit/Theme.h"

#include <QEvent>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

ConnectionBadge::Look ConnectionBadge::look(const ConnectionState& connection)
{
    switch (connection.kind()) {
    case ConnectionState::Case::online: return {u"на связи"_s, Tone::ok, true};
    case ConnectionState::Case::connecting: return {u"подключаюсь"_s, Tone::danger, false};
    case ConnectionState::Case::notPaired: return {u"не привязано"_s, Tone::danger, false};
    case ConnectionState::Case::offline: return {connection.offlineText(), Tone::danger, false};
    }
    return {};
}

QColor ConnectionBadge::color(Tone tone, const Tokens& tokens)
{
    return tone == Tone::ok ? tokens.ok : tokens.danger;
}

ConnectionBadge::ConnectionBadge(ConnectionState connection, QWidget* parent)
    : QWidget(parent), m_connection(std::move(connection)), m_dot(new PulseDot({}, false, this)),
      m_label(new KitLabel({}, Theme::font(Theme::captionSize), KitLabel::Ink::secondary, this))
{
    setObjectName(u"connectionBadge"_s);
    m_dot->setObjectName(u"connectionDot"_s);
    m_label->setObjectName(u"connectionText"_s);
    // The toolbar is the window's plain background: the pulsing dot paints its square itself, so
    // that each of its frames does not repaint the whole window behind it.
    m_dot->setAttribute(Qt::WA_OpaquePaintEvent);
    // One line whatever the message's length; the badge keeps its natural width.
    m_label->setWordWrap(false);
    m_label->setMaxLines(1);
    m_label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The dot's widget keeps room for its ring around the 8-point dot; the gap is counted from the dot.
    row->setSpacing(7 - (m_dot->sizeHint().width() - 8) / 2);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    apply();
    zuvex::Look::follow(this, [this] { m_dot->setColor(color(look(m_connection).tone, Theme::tokens())); });
}

void ConnectionBadge::setConnection(ConnectionState connection)
{
    if (m_connection == connection)
        return;
    m_connection = std::move(connection);
    apply();
}

void ConnectionBadge::apply()
{
    const Look l = look(m_connection);
    m_label->setText(l.text);
    m_dot->setColor(color(l.tone, Theme::tokens()));
    m_dot->setAlive(l.pulses);
    setAccessibleName(l.text);
    updateGeometry();
}

} // namespace zuvex
