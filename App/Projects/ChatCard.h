#pragma once

#include "App/Projects/FolderChatsLogic.h"
#include "App/Projects/NavCard.h"
#include "ZuvexCore/Cabinet/ChatSummary.h"
#include "ZuvexCore/Cabinet/ProjectTask.h"

namespace zuvex {

class KitLabel;
class StateDot;

//! A saved chat of a folder: state dot and title, preview, date; outlined while open as a tab.
class ChatCard final : public NavCard
{
    Q_OBJECT

public:
    explicit ChatCard(QWidget* parent = nullptr);

    void show(const ChatSummary& chat, const FolderChatsLogic::CardFace& face);
    const ChatSummary& chat() const { return m_chat; }
    QString shownTitle() const;
    QString shownPreview() const;
    QString shownDate() const;
    SessionState shownState() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    ChatSummary m_chat;
    StateDot* m_dot;
    KitLabel* m_title;
    KitLabel* m_preview;
    KitLabel* m_date;
};

//! An open task: accent dot, title, what remains and who posted it when.
class TaskCard final : public NavCard
{
    Q_OBJECT

public:
    explicit TaskCard(const ProjectTask& task, QWidget* parent = nullptr);

    const ProjectTask& task() const { return m_task; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProjectTask m_task;
};

} // namespace zuvex
