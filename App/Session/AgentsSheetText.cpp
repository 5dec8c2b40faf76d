/*
 * Holds the sheet's wording and its path of agent ids apart from any widget: counts, page titles
 * and the parts of a feed page's text. A missing model, type or context leaves out its part
 * together with the separator, so the pieces can be put side by side without a stray dot.
 */
#include "App/Session/AgentsSheetText.h"

#include "App/Session/AgentText.h"

using namespace Qt::StringLiterals;

namespace zuvex {

bool AgentsPath::back()
{
    if (m_path.isEmpty())
        return false;
    m_path.removeLast();
    return true;
}

QString agentCountNoun(qint64 count)
{
    // The teens are tested first: 11 and 112 give "агентов", while 21 gives "агент" and 22
    // "агента".
    const qint64 hundreds = count % 100;
    const qint64 tens = count % 10;
    if (hundreds >= 11 && hundreds <= 14)
        return u"агентов"_s;
    if (tens == 1)
        return u"агент"_s;
    if (tens >= 2 && tens <= 4)
        return u"агента"_s;
    return u"агентов"_s;
}

QString agentsHeaderText(const QList<SubagentRun>& agents, const QDateTime& now)
{
    qint64 active = 0;
    for (const SubagentRun& run : agents)
        active += run.isActive(now) ? 1 : 0;
    // The first number counts every run, the second only the active ones; when none is active, an
    // empty list included, the middle part is "все закончили".
    const qint64 n = agents.size();
    return QString::number(n) + u' ' + agentCountNoun(n) + u" · "_s
        + (active > 0 ? u"работает "_s + QString::number(active) : u"все закончили"_s)
        + u" · нажмите, чтобы открыть"_s;
}

QString mainAgentText(const std::optional<QString>& model, const std::optional<ContextFill>& context)
{
    QStringList parts;
    // A model that is set but empty is skipped, as it would leave a separator with nothing before
    // it.
    if (model && !model->isEmpty())
        parts.append(*model);
    if (context)
        parts.append(tokenCountText(context->used) + u" в контексте · "_s + QString::number(context->percent())
                     + u'%');
    return parts.isEmpty() ? u"основной агент"_s : parts.join(u" · "_s);
}

QString agentsPageTitle(const std::optional<SubagentRun>& run, bool map)
{
    if (map)
        return u"Карта агентов"_s;
    return run ? run->title : u"Агент"_s;
}

bool AgentFeedPage::waits(const SubagentRun& run, qsizetype rows, const QDateTime& now)
{
    // One row or the end of activity is enough to end the wait.
    return rows == 0 && run.isActive(now);
}

QString AgentFeedPage::typePart(const SubagentRun& run)
{
    return run.agentType && !run.agentType->isEmpty() ? u"· "_s + *run.agentType : QString();
}

QString AgentFeedPage::modelPart(const SubagentRun& run)
{
    return run.model && !run.model->isEmpty() ? u"· "_s + *run.model : QString();
}

QString AgentFeedPage::waitingText()
{
    return u"Агент начал работу — шаги появятся здесь."_s;
}

QString AgentFeedPage::promptTitle()
{
    return u"Задание агенту"_s;
}

QString AgentFeedPage::reportTitle()
{
    return u"Отчёт агента"_s;
}

QString AgentFeedPage::missingText()
{
    return u"Агент не найден"_s;
}

} // namespace zuvex
