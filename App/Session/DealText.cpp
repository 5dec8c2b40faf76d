#include "App/Session/DealText.h"

#include "App/Session/FeedRowText.h"
#include "ZuvexCore/Relay/WireTime.h"

using namespace Qt::StringLiterals;

namespace zuvex {

QString taskPostedText(const ProjectTask& task, const QDateTime& now)
{
    const QString date = relativeDateText(wireDate(task.createdAt), now);
    if (task.author && !task.author->isEmpty())
        return u"поставил: "_s + *task.author + u" · "_s + date;
    return u"поставлено · "_s + date;
}

namespace DealText {

QString continuePrompt(const ProjectTask& task)
{
    QString text = u"Продолжаем: "_s + task.title + u".\n"_s;
    if (!task.summary.isEmpty())
        text += u"Уже сделано: "_s + task.summary + u'\n';
    if (!task.remaining.isEmpty())
        text += u"Осталось: "_s + task.remaining + u'\n';
    if (!task.file.isEmpty())
        text += u"Файл задачи: "_s + task.file + u" — сверься и обнови его, когда продвинемся.\n"_s;
    text += u"\nНачни с проверки текущего состояния, потом продолжай."_s;
    return text;
}

} // namespace DealText

} // namespace zuvex
