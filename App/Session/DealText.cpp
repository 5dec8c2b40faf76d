/*
 * Assembles the Russian text that resumes a task in a chat: a title line, then summary, remaining
 * and file lines where those fields are not empty, then a blank line and the closing instruction.
 */
#include "App/Session/DealText.h"

using namespace Qt::StringLiterals;

namespace zuvex {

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
