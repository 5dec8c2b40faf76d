/*
 * Shows a project's name above a flow of chips, on top of the clickable base card. The owner calls
 * show() again whenever the facts change, and the card compares them with what it kept, so
 * unchanged text and chips are not rebuilt. Its height follows from its width, since the chips may
 * wrap.
 */
#include "App/Projects/ProjectCard.h"

#include "App/Kit/FlowChips.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/Theme.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

ProjectCard::ProjectCard(QWidget* parent)
    : NavCard(parent)
    , m_name(new KitLabel(QString(), Theme::font(Theme::bodySize, QFont::DemiBold)))
    , m_flow(new FlowChips)
{
    setObjectName(u"projectCard"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 11, 12, 11);
    layout->setSpacing(7);
    m_name->setMaxLines(1);
    m_name->setObjectName(u"projectName"_s);
    layout->addWidget(m_name);
    layout->addWidget(m_flow);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ProjectCard::show(const RelayProject& project, const QList<ProjectsListLogic::ChipSpec>& chips, bool selected)
{
    if (project.name != m_project.name || m_name->text().isEmpty())
        m_name->setText(project.name);
    m_project = project;
    setAccessibleName(project.name);
    if (chips != m_chips) {
        m_chips = chips;
        m_flow->clear();
        for (const ProjectsListLogic::ChipSpec& c : chips)
            m_flow->addWidget(new Chip(c.text, c.tone));
    }
    setSelected(selected);
    // New chips can wrap to another number of lines, so the parent layout must ask for the height
    // again.
    updateGeometry();
}

QString ProjectCard::shownName() const
{
    return m_name->text();
}

int ProjectCard::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

QSize ProjectCard::sizeHint() const
{
    // A nominal width for the hint; at another width the layout gets the height from
    // heightForWidth().
    const int w = 260;
    return {w, heightForWidth(w)};
}

} // namespace zuvex
