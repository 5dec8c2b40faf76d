/*
 * Wraps one label in a padded widget whose height follows its width, and passes text and tint on
 * to that label.
 */
#include "App/Kit/Note.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/Theme.h"

#include <QVBoxLayout>

namespace zuvex {

Note::Note(const QString& text, QWidget* parent)
    : QWidget(parent), m_label(new KitLabel(text, Theme::font(Theme::captionSize), KitLabel::Ink::tertiary, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 4, 2, 4);
    layout->addWidget(m_label);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag the parent layout would not ask for the height of the wrapped text.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QColor Note::shownColor(const std::optional<KitLabel::Ink>& tint)
{
    // The fallback has to match the ink the constructor gives the label.
    return KitLabel::colorOf(tint.value_or(KitLabel::Ink::tertiary));
}

void Note::setTint(std::optional<KitLabel::Ink> tint)
{
    m_label->setStateInk(tint);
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

} // namespace zuvex
