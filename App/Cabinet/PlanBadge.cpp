/*
 * Draws a capsule button with the plan's name and billing state, coloured by how pressing that
 * state is. setBilling() stores the status and derives the tooltip and accessible name from it,
 * while the painted texts and colours are worked out from the stored status each time they are
 * asked for. A click goes to the callback given at construction.
 */
#include "App/Cabinet/PlanBadge.h"

#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ToolTip.h"
#include "App/Kit/ZuvexStyle.h"
#include "ZuvexCore/Support/UnicodeText.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

//! The room before the symbol and after the state.
constexpr double kLead = 9;
constexpr double kTrail = 10;

} // namespace

PlanBadge::PlanBadge(BillingStatus billing, std::function<void()> open, QWidget* parent)
    : BadgeButton(kLead, kTrail, parent), m_open(std::move(open))
{
    setObjectName(u"planBadge"_s);
    // An empty callback is allowed; the click then does nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_open)
            m_open();
    });
    setBilling(std::move(billing));
}

void PlanBadge::setBilling(BillingStatus billing)
{
    // Stored first, because the lines below read the member and the argument has been moved from.
    m_billing = std::move(billing);
    setToolTip(plainToolTip(toolTipText(m_billing)));
    setAccessibleName(planText(m_billing) + u' ' + stateText(m_billing));
    // New texts can change the width the badge needs, so the layout is told as well as the
    // painter.
    updateGeometry();
    update();
}

QString PlanBadge::planText(const BillingStatus& billing)
{
    return billing.plan.value_or(u"Тариф"_s);
}

QString PlanBadge::stateText(const BillingStatus& billing)
{
    return u"· "_s + billing.state().short_;
}

// Joins the plan, the state as a full sentence and the click hint. A missing plan reads as not
// chosen here, while planText() falls back to a plain general word.
QString PlanBadge::toolTipText(const BillingStatus& billing)
{
    // The summary may already end in a full stop ("5 дн.").
    return billing.plan.value_or(u"Тариф не выбран"_s) + u" — "_s + unicode::sentence(billing.state().text)
         + u" Нажмите, чтобы открыть тариф и оплату"_s;
}

QColor PlanBadge::ink(BillingStatus::Level level, const Tokens& tokens)
{
    switch (level) {
    case BillingStatus::Level::calm: return tokens.primary;
    case BillingStatus::Level::warning: return tokens.orange;
    case BillingStatus::Level::alarm: return tokens.danger;
    }
    // Reached only for a value outside the enum. The switch has no default, so a compiler can warn
    // when a new level is not handled.
    return tokens.primary;
}

// Follows the same levels as ink(), but at half strength for warning and alarm so that the border
// stays quieter than the text.
QColor PlanBadge::outline(BillingStatus::Level level, const Tokens& tokens)
{
    switch (level) {
    case BillingStatus::Level::calm: return tokens.line;
    case BillingStatus::Level::warning: return withOpacity(tokens.orange, 0.5);
    case BillingStatus::Level::alarm: return withOpacity(tokens.danger, 0.5);
    }
    return tokens.line;
}

// The pieces are the card symbol, the plan and the state; all share the level's colour, with the
// state faded to 62 percent.
QList<BadgeButton::Run> PlanBadge::runs(const Tokens& tokens) const
{
    const QColor color = ink(m_billing.state().level, tokens);
    return {{symbolFace(), color, symbolGlyph(u"creditcard")},
            {strongFace(), color, planText(m_billing)},
            {captionFace(), withOpacity(color, 0.62), stateText(m_billing)}};
}

void PlanBadge::enterEvent(QEnterEvent* event)
{
    // The flag is what paintGround() reads for the hover fill, so each change needs a repaint.
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PlanBadge::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PlanBadge::paintGround(QPainter& p, const Tokens& t)
{
    const BillingStatus::Level level = m_billing.state().level;
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the outline sharp and
    // inside the widget. An 80x24 badge gives a 79x23 capsule with a radius of 11.5, which makes
    // the ends full half circles.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = capsule.height() / 2;
    p.setPen(QPen(outline(level, t), 1));
    p.setBrush(m_hover ? withOpacity(t.primary, 0.08) : QColor(Qt::transparent));
    p.drawRoundedRect(capsule, radius, radius);
    if (hasFocus())
        drawFocusRing(p, capsule, radius);
}

} // namespace zuvex
