/*
 * Builds the two cards of a folder's navigator, one for a saved chat and one for an open task. A
 * chat card starts blank and can be filled again and again, while a task card gets its text once,
 * in its constructor. Both leave their height to their layout: the vertical policy is fixed with
 * height-for-width, so wrapped text decides how tall a card is. The chat card's getters read back
 * what its labels display, not the stored summary.
 */
#include "App/Projects/ChatCard.h"

#include "App/Kit/DateText.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/StateDot.h"
#include "App/Kit/Theme.h"
#include "App/Projects/NavigatorText.h"
#include "ZuvexCore/Relay/WireTime.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

ChatCard::ChatCard(QWidget* parent)
    : NavCard(parent)
    , m_dot(new StateDot(SessionState::idle))
    , m_title(new KitLabel(QString(), Theme::font(Theme::bodySize, QFont::Medium)))
    , m_preview(new KitLabel(QString(), Theme::font(Theme::calloutSize), KitLabel::Ink::secondary))
    , m_date(new KitLabel(QString(), Theme::font(Theme::captionSize), KitLabel::Ink::tertiary))
{
    setObjectName(u"chatCard"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(3);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_title->setMaxLines(1);
    m_title->setObjectName(u"chatTitle"_s);
    top->addWidget(m_title, 1);
    layout->addLayout(top);
    m_preview->setMaxLines(2);
    m_preview->setObjectName(u"chatPreview"_s);
    layout->addWidget(m_preview);
    m_date->setObjectName(u"chatDate"_s);
    layout->addWidget(m_date);
    // Fixed here means exactly the height that heightForWidth gives for the current width, so a
    // taller column does not stretch the card.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Overwrites every label on each call, so nothing of an earlier chat stays on a reused card.
// Having the same name, it hides QWidget::show() for calls made on a ChatCard.
void ChatCard::show(const ChatSummary& chat, const FolderChatsLogic::CardFace& face)
{
    m_chat = chat;
    m_dot->setState(face.state);
    m_title->setText(face.title);
    setAccessibleName(face.title);
    const bool preview = chat.preview && !chat.preview->isEmpty();
    m_preview->setText(preview ? chatPreviewText(*chat.preview) : QString());
    m_preview->setVisible(preview);
    // An absent, zero, negative or unconvertible time hides the date line instead of printing a
    // false date.
    const bool dated = chat.updatedAt && *chat.updatedAt > 0 && wireDate(*chat.updatedAt).isValid();
    m_date->setText(dated ? relativeDateText(wireDate(*chat.updatedAt)) : QString());
    m_date->setVisible(dated);
    setSelected(face.open);
    // Hiding the preview or the date changes the card's height, so the parent layout has to ask
    // for it again.
    updateGeometry();
}

QString ChatCard::shownTitle() const
{
    return m_title->text();
}

QString ChatCard::shownPreview() const
{
    // isVisibleTo ignores whether the card itself is on screen, so this also answers before the
    // card is first shown.
    return m_preview->isVisibleTo(this) ? m_preview->text() : QString();
}

QString ChatCard::shownDate() const
{
    return m_date->isVisibleTo(this) ? m_date->text() : QString();
}

SessionState ChatCard::shownState() const
{
    return m_dot->state();
}

int ChatCard::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

QSize ChatCard::sizeHint() const
{
    return {260, heightForWidth(260)};
}

TaskCard::TaskCard(const ProjectTask& task, QWidget* parent) : NavCard(parent), m_task(task)
{
    setObjectName(u"taskCard"_s);
    setAccessibleName(task.title);
    setHovered(true);
    auto* row = new QHBoxLayout(this);
    // Room at the left for the dot, drawn by the card.
    row->setContentsMargins(12 + 8 + 10, 10, 12, 10);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    auto* title = new KitLabel(task.title, Theme::font(Theme::bodySize, QFont::DemiBold));
    title->setMaxLines(2);
    title->setObjectName(u"taskTitle"_s);
    lines->addWidget(title);
    // With nothing remaining no label is made, so the column has no empty line or extra spacing.
    if (!task.remaining.isEmpty()) {
        auto* remaining = new KitLabel(u"осталось: "_s + task.remaining, Theme::font(Theme::calloutSize),
                                       KitLabel::Ink::secondary);
        remaining->setMaxLines(2);
        remaining->setObjectName(u"taskRemaining"_s);
        lines->addWidget(remaining);
    }
    auto* posted = new KitLabel(taskPostedText(task), Theme::monospace(11.5), KitLabel::Ink::tertiary);
    posted->setObjectName(u"taskPosted"_s);
    lines->addWidget(posted);
    row->addLayout(lines, 1);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int TaskCard::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

QSize TaskCard::sizeHint() const
{
    return {260, heightForWidth(260)};
}

void TaskCard::paintEvent(QPaintEvent* event)
{
    NavCard::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The circle covers x 12 to 20 and y 16 to 24; the text starts at x 30, which leaves a gap of
    // 10.
    painter.setBrush(Color::fromHex(Theme::tokens().storedAccent));
    // 6 points below the top of the text column.
    painter.drawEllipse(QRectF(12, 10 + 6, 8, 8));
}

} // namespace zuvex
