#include "App/Kit/Note.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/Theme.h"

#include <QEvent>
#include <QVBoxLayout>

namespace zuvex {

namespace {

// The tertiary text colour is the primary one at this share of its opacity.
constexpr double tertiaryStrength = 0.38;

} // namespace

Note::Note(const QString& text, QWidget* parent)
    : QWidget(parent), m_label(new KitLabel(text, Theme::font(Theme::captionSize), KitLabel::Ink::tertiary, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 4, 2, 4);
    layout->addWidget(m_label);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QColor Note::shownColor(const std::optional<QColor>& tint, const QPalette& palette)
{
    if (tint)
        return withOpacity(*tint, tertiaryStrength);
    return Theme::tokens(palette).tertiary;
}

void Note::setTint(std::optional<QColor> tint)
{
    m_tint = std::move(tint);
    applyColor();
}

QString Note::text() const
{
    return m_label->text();
}

void Note::setText(const QString& text)
{
    m_label->setText(text);
    m_label->updateGeometry();
}

void Note::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColor();
    QWidget::changeEvent(event);
}

void Note::applyColor()
{
    m_label->setCustomColor(m_tint ? std::optional<QColor>(shownColor(m_tint, palette())) : std::nullopt);
}

} // namespace zuvex
