#pragma once

#include "App/Session/QuestionText.h"
#include "ZuvexCore/Relay/PendingQuestion.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QScrollArea;

namespace zuvex {

class Card;
class QuestionOption;
class SessionController;
class ZuvexButton;

//! The agent's open questions with their options and a field for an answer of the user's own;
//! one click answers a single single-choice question, anything else is answered all at once.
//! Follows the controller's pending question. What the user picked and typed belongs to the
//! request: it stays while the same request is pending again (a refused answer comes back) and
//! starts afresh for a new request id.
class QuestionPanel final : public QWidget
{
    Q_OBJECT

public:
    //! `controller` is borrowed.
    explicit QuestionPanel(SessionController* controller, QWidget* parent = nullptr);

    //! The chat screen's measured height; 0 until measured.
    void setSpace(double space);
    double space() const { return m_space; }
    //! The request shown, or none.
    const std::optional<PendingQuestion>& question() const { return m_question; }
    const QuestionText::Answers& answers() const { return m_answers; }
    //! The height the scroll view is given.
    int scrollHeight() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Block
    {
        QList<QuestionOption*> options;
        QLineEdit* own = nullptr;
    };

    void sync();
    void rebuild();
    void refresh();
    void measure();
    void pick(int index, const QString& label);
    void submit();
    QCoro::Task<void> send(PendingQuestion question, QString text);
    void paintTokens();

    QPointer<SessionController> m_controller;
    std::optional<PendingQuestion> m_question;
    //! The request the answers belong to.
    QString m_answersFor;
    QuestionText::Answers m_answers;
    double m_space = 0;
    Card* m_card;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    QList<Block> m_blocks;
    ZuvexButton* m_submit = nullptr;
};

} // namespace zuvex
