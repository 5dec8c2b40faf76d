#pragma once

#include "ZuvexCore/Relay/PendingQuestion.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace zuvex {

//! What the question panel collects and sends; no pixels.
namespace QuestionText {

//! One question with a single choice: a click on an option answers at once.
bool oneClick(const PendingQuestion& question);

//! The user's picks and typed answers of one request, by question index.
struct Answers
{
    QMap<int, QStringList> picks;
    QMap<int, QString> own;

    //! The typed answer, trimmed, when there is one; else the picks joined with ", ".
    QString answerText(int index) const;
    int unanswered(const PendingQuestion& question) const;
    bool picked(int index, const QString& label) const { return picks.value(index).contains(label); }
    //! A click on an option in form mode (in one-click mode the option alone is picked).
    void pick(const QString& label, int index, bool multiSelect, bool oneClick);
    //! The answer text: one line per question, labelled by header or question in form mode.
    QString submission(const PendingQuestion& question) const;
    bool isEmpty() const { return picks.isEmpty() && own.isEmpty(); }

    bool operator==(const Answers&) const = default;
};

//! "1 из 3".
QString counter(int index, int count);
//! The submit button's text for the number of unanswered questions.
QString submitText(int unanswered);
//! The scroll view's height for the chat screen's height and the content's height.
double panelHeight(double space, double contentHeight);

inline constexpr QStringView placeholder = u"свой ответ";
inline constexpr QStringView multiHint = u"можно выбрать несколько";

} // namespace QuestionText

} // namespace zuvex
