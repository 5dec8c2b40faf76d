#pragma once

#include "App/Projects/NavCard.h"
#include "App/Projects/ProjectsListLogic.h"
#include "ZuvexCore/Relay/RelayProject.h"

namespace zuvex {

class FlowChips;
class KitLabel;

//! One project of the list: its name and its facts as chips; outlined while one of its chats is
//! open.
class ProjectCard final : public NavCard
{
    Q_OBJECT

public:
    explicit ProjectCard(QWidget* parent = nullptr);

    const RelayProject& project() const { return m_project; }
    void show(const RelayProject& project, const QList<ProjectsListLogic::ChipSpec>& chips, bool selected);
    QList<ProjectsListLogic::ChipSpec> chips() const { return m_chips; }
    QString shownName() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    RelayProject m_project;
    QList<ProjectsListLogic::ChipSpec> m_chips;
    KitLabel* m_name;
    FlowChips* m_flow;
};

} // namespace zuvex
