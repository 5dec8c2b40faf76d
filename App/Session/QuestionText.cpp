/*
 * Turns the picks and typed text, kept by question index, into the one string to submit.
 * submission() and unanswered() both go through answerText(), so what counts as answered is
 * exactly what would be sent. The remaining free functions work out wording and height from their
 * arguments alone.
 */
#include "App/Session/QuestionText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zuvex::QuestionText {

bool oneClick(const PendingQuestion& question)
{
    return question.questions.size() == 1 && !question.questions.first().multiSelect;
}

QString Answers::answerText(int index) const
{
    // Spaces alone count as nothing typed, so the picks still stand.
    const QString typed = own.value(index).trimmed();
    if (!typed.isEmpty())
        return typed;
    return picks.value(index).join(u", "_s);
}

int Answers::unanswered(const PendingQuestion& question) const
{
    int count = 0;
    for (int i = 0; i < question.questions.size(); ++i)
        if (answerText(i).isEmpty())
            ++count;
    return count;
}

void Answers::pick(const QString& label, int index, bool multiSelect, bool oneClick)
{
    if (oneClick) {
        picks.insert(index, QStringList{label});
        return;
    }
    QStringList list = picks.value(index);
    if (multiSelect) {
        if (list.contains(label))
            list.removeAll(label);
        else
            list.append(label);
    } else {
        // A second click on the picked option clears it; a click on another replaces it.
        list = list == QStringList{label} ? QStringList() : QStringList{label};
    }
    picks.insert(index, list);
}

QString Answers::submission(const PendingQuestion& question) const
{
    const bool single = QuestionText::oneClick(question);
    QStringList lines;
    for (int i = 0; i < question.questions.size(); ++i) {
        if (single) {
            lines.append(answerText(i));
            continue;
        }
        const AgentQuestion& q = question.questions[i];
        lines.append(q.header.value_or(q.question) + u": "_s + answerText(i));
    }
    return lines.join(u'\n');
}

QString counter(int index, int count)
{
    return QString::number(index + 1) + u" из "_s + QString::number(count);
}

QString submitText(int unanswered)
{
    if (unanswered > 0)
        return u"Ответить (осталось "_s + QString::number(unanswered) + u')';
    return u"Ответить на всё"_s;
}

double panelHeight(double space, double contentHeight)
{
    // The cap never falls below 120, so the floor of 80 always fits: space 1000 allows 420, space
    // 200 gives 84 and is raised to 120. Content of 50 gets 80.
    const double cap = space > 0 ? std::max(0.42 * space, 120.0) : 240.0;
    return std::min(cap, std::max(contentHeight, 80.0));
}

} // namespace zuvex::QuestionText
