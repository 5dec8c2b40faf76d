/*
 * Shows the workspace's current task as a card with buttons to continue it, mark it done or hide
 * it. Workspace::taskChanged drives sync, which copies the task into m_task, and fill writes that
 * copy into the labels. Continuing sends a prompt through the active tab's controller; marking
 * done calls the project chats API, then clears the task and reloads its project. Both run as
 * coroutines that may outlive the card, so they hold guarded pointers and test them after the
 * await before touching anything.
 */
#include "App/Session/DealCard.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/Look.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Session/DealText.h"
#include "ZuvexCore/Cabinet/ProjectChatsAPI.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Relay/RelayError.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

//! A bold lead and a text after it, wrapped to the width and cut to three lines with "…".
class LeadLabel final : public QWidget
{
public:
    LeadLabel(QString lead, QWidget* parent) : QWidget(parent), m_lead(std::move(lead))
    {
        setFont(Theme::font(Theme::calloutSize));
        // Lets a layout ask heightForWidth, since the height depends on how the text wraps.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void setText(const QString& text)
    {
        m_text = text;
        updateGeometry();
        update();
    }
    QString shown() const { return m_lead + m_text; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Counts at most three lines: text wrapping to five lines at a spacing of 18 gives 54, not
        // 90.
        return int(std::ceil(QFontMetricsF(font()).lineSpacing() * std::min<qsizetype>(kLines, lines(width).size())));
    }
    QSize sizeHint() const override
    {
        // The width of everything on one line, the lead measured in bold. The extra pixel leaves
        // room for rounding, and the height is taken at the same capped width.
        const int w = int(std::ceil(QFontMetricsF(bold()).horizontalAdvance(m_lead)
                                    + QFontMetricsF(font()).horizontalAdvance(m_text)))
                    + 1;
        return {std::min(w, 600), heightForWidth(std::min(w, 600))};
    }
    QSize minimumSizeHint() const override { return {40, QFontMetrics(font()).height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Theme::tokens().secondary);
        const QList<Line> all = lines(width());
        const qreal step = QFontMetricsF(font()).lineSpacing();
        qreal y = 0;
        for (qsizetype i = 0; i < std::min<qsizetype>(kLines, all.size()); ++i) {
            const Line& line = all[i];
            qreal x = 0;
            QString rest = line.text;
            if (i == kLines - 1 && all.size() > kLines) {
                // The last kept line stands for everything cut.
                QString tail;
                // With five wrapped lines, the third, fourth and fifth are joined and then elided
                // into the room of the third.
                for (qsizetype j = i; j < all.size(); ++j)
                    tail += all[j].text;
                // Only the width left after the bold part is available, because that part is drawn
                // separately below.
                rest = QFontMetricsF(font()).elidedText(tail.mid(line.lead.size()), Qt::ElideRight,
                                                        width() - QFontMetricsF(bold()).horizontalAdvance(line.lead));
            } else {
                rest = line.text.mid(line.lead.size());
            }
            if (!line.lead.isEmpty()) {
                painter.setFont(bold());
                // drawText takes the baseline, so the ascent is added to the top of the line.
                painter.drawText(QPointF(x, y + QFontMetricsF(font()).ascent()), line.lead);
                x += QFontMetricsF(bold()).horizontalAdvance(line.lead);
            }
            painter.setFont(font());
            painter.drawText(QPointF(x, y + QFontMetricsF(font()).ascent()), rest);
            y += step;
        }
    }

private:
    static constexpr qsizetype kLines = 3;
    struct Line
    {
        QString text; //!< the whole line, lead included
        QString lead; //!< the part of the lead on this line
    };

    QFont bold() const
    {
        QFont f = font();
        f.setBold(true);
        return f;
    }
    QList<Line> lines(int width) const
    {
        const QString all = m_lead + m_text;
        // The lead is laid out in bold so that the line breaks agree with paintEvent, which draws
        // the two parts in different fonts.
        QTextLayout layout(all, font());
        QTextLayout::FormatRange lead;
        lead.start = 0;
        lead.length = int(m_lead.size());
        lead.format.setFontWeight(QFont::Bold);
        layout.setFormats({lead});
        QList<Line> out;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Each line needs its width before the next is created. A widget not yet laid out may
            // have width 0, hence the minimum of 1.
            line.setLineWidth(std::max(1, width));
            const qsizetype start = line.textStart();
            const QString text = all.mid(start, line.textLength());
            // With a lead of 10 characters, a first line of 30 gets 10 of them; a line starting at
            // 30 gives -20, clamped to 0.
            const qsizetype inLead = std::clamp<qsizetype>(m_lead.size() - start, 0, text.size());
            out.append(Line{text, text.left(inLead)});
        }
        layout.endLayout();
        return out;
    }

    QString m_lead;
    QString m_text;
};

DealCard::DealCard(Workspace* workspace, QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_title(new KitLabel(QString(), Theme::font(Theme::bodySize, QFont::DemiBold), KitLabel::Ink::primary, this))
    , m_posted(new KitLabel(QString(), Theme::monospace(11.5), KitLabel::Ink::tertiary, this))
    , m_summary(new LeadLabel(DealText::doneLead.toString(), this))
    , m_remaining(new LeadLabel(DealText::remainingLead.toString(), this))
    , m_file(new KitLabel(QString(), Theme::monoSmall(), KitLabel::Ink::tertiary, this))
    , m_continue(new ZuvexButton(ZuvexButton::Kind::primary, u"Продолжить"_s, this))
    , m_done(new ZuvexButton(ZuvexButton::Kind::bordered, u"Сделано"_s, this))
    , m_hide(new QPushButton(u"Скрыть"_s, this))
    , m_failureLabel(new QLabel(this))
{
    setObjectName(u"dealCard"_s);
    m_title->setObjectName(u"dealTitle"_s);
    m_posted->setObjectName(u"dealPosted"_s);
    m_summary->setObjectName(u"dealSummary"_s);
    m_remaining->setObjectName(u"dealRemaining"_s);
    m_file->setObjectName(u"dealFile"_s);
    m_continue->setObjectName(u"dealContinue"_s);
    m_done->setObjectName(u"dealDone"_s);
    m_hide->setObjectName(u"dealHide"_s);
    m_failureLabel->setObjectName(u"dealFailure"_s);
    // The message comes from the controller or the relay, so markup in it must be shown as
    // characters and not rendered.
    m_failureLabel->setTextFormat(Qt::PlainText);
    m_failureLabel->setWordWrap(true);
    m_failureLabel->setFont(Theme::font(Theme::calloutSize));
    m_failureLabel->hide();
    m_hide->setFlat(true);
    m_hide->setCursor(Qt::PointingHandCursor);
    m_hide->setFont(Theme::font(13));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(5);
    for (QWidget* w : std::initializer_list<QWidget*>{m_title, m_posted, m_summary, m_remaining, m_file})
        column->addWidget(w);
    column->addSpacing(4);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_continue, 0, Qt::AlignVCenter);
    buttons->addWidget(m_done, 0, Qt::AlignVCenter);
    buttons->addWidget(m_hide, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addWidget(m_failureLabel);

    connect(m_continue, &QPushButton::clicked, this, &DealCard::continueWork);
    connect(m_done, &QPushButton::clicked, this, &DealCard::markDone);
    connect(m_hide, &QPushButton::clicked, this, &DealCard::hideTask);
    if (workspace)
        connect(workspace, &Workspace::taskChanged, this, &DealCard::sync);
    Look::follow(this, [this] { paintTokens(); });
    // The signal reports only later changes, so a task already set is picked up here.
    sync();
}

void DealCard::sync()
{
    const std::optional<Workspace::TaskRef> current = m_workspace ? m_workspace->task() : std::nullopt;
    if (!current) {
        // The owner hides the card; what it showed stays until another task comes.
        return;
    }
    // An identical task leaves the labels and any failure text as they are.
    if (current == m_task)
        return;
    // Decided before m_task is replaced. The same task with a new summary is refilled but keeps
    // its failure; a different project or task id clears it.
    const bool another = !m_task || m_task->projectId != current->projectId || m_task->task.id != current->task.id;
    m_task = current;
    if (another)
        setFailure(std::nullopt);
    fill();
}

void DealCard::fill()
{
    if (!m_task)
        return;
    const ProjectTask& task = m_task->task;
    m_title->setText(task.title);
    m_posted->setText(taskPostedText(task));
    m_summary->setText(task.summary);
    // LeadLabel draws its lead even without text, so an empty part must be hidden or a bare lead
    // would remain.
    m_summary->setVisible(!task.summary.isEmpty());
    m_remaining->setText(task.remaining);
    m_remaining->setVisible(!task.remaining.isEmpty());
    m_file->setText(task.file);
    m_file->setVisible(!task.file.isEmpty());
}

void DealCard::setFailure(std::optional<QString> failure)
{
    // An unchanged value stops here, so failureChanged is emitted only on a real change.
    if (m_failure == failure)
        return;
    m_failure = std::move(failure);
    m_failureLabel->setText(m_failure.value_or(QString()));
    m_failureLabel->setVisible(m_failure.has_value());
    Q_EMIT failureChanged();
}

void DealCard::continueWork()
{
    setFailure(std::nullopt);
    // A QCoro task starts at once and runs on after this handle is dropped, so the click handler
    // returns without waiting.
    QCoro::Task<void> sending = sendContinue();
    Q_UNUSED(sending);
}

QCoro::Task<void> DealCard::sendContinue()
{
    if (!m_workspace || !m_task || !m_workspace->activeId())
        co_return;
    // The raw tab pointer is used only before the await; a tab may be gone by the time the send
    // ends.
    const Workspace::Tab* tab = m_workspace->tab(*m_workspace->activeId());
    if (!tab || !tab->controller)
        co_return;
    const QPointer<DealCard> self(this);
    // Held so that closing the tab meanwhile cannot pull the controller away mid-call.
    const std::shared_ptr<SessionController> controller = tab->controller;
    QCoro::Task<bool> call = controller->send(DealText::continuePrompt(m_task->task));
    const bool sent = co_await call;
    // The card is tested first: if it was deleted during the send, no member may be touched.
    if (!self || sent)
        co_return;
    setFailure(controller->lastError().value_or(u"Не удалось отправить"_s));
}

void DealCard::markDone()
{
    // sendDone sets this flag before its first suspension, so a second call while a request runs
    // does nothing.
    if (m_marking)
        return;
    setFailure(std::nullopt);
    QCoro::Task<void> marking = sendDone();
    Q_UNUSED(marking);
}

QCoro::Task<void> DealCard::sendDone()
{
    if (!m_workspace || !m_task)
        co_return;
    // The shared pointer keeps the API alive across the await, as the call below takes it by
    // reference.
    const std::shared_ptr<RelayAPI> api = m_workspace->store() ? m_workspace->store()->api() : nullptr;
    if (!api) {
        setFailure(DealText::noConsole.toString());
        co_return;
    }
    const QPointer<DealCard> self(this);
    const QPointer<Workspace> workspace = m_workspace;
    // A copy, because m_task may hold another task, or be gone with the card, when the reply
    // arrives.
    const Workspace::TaskRef task = *m_task;
    // Set only after the early exits above, so neither of them can leave the button disabled.
    m_marking = true;
    m_done->setEnabled(false);
    // Kept outside the try so that success and failure both reach the clean-up below.
    std::optional<QString> failure;
    try {
        QCoro::Task<void> call = ProjectChatsAPI::setTask(*api, task.projectId, task.task.id, true);
        co_await call;
    } catch (...) {
        failure = RelayError::failureText(std::current_exception());
    }
    if (self) {
        m_marking = false;
        m_done->setEnabled(true);
        if (failure)
            setFailure(failure);
    }
    // Only what the console took is reported as done: a refused task stays on its card.
    if (failure || !workspace)
        co_return;
    const std::optional<Workspace::TaskRef>& current = workspace->task();
    // The user may have opened another task meanwhile: if task 7 was marked while 8 is now
    // current, 8 stays.
    if (current && current->projectId == task.projectId && current->task.id == task.task.id)
        workspace->setTask(std::nullopt);
    // Reloads the marked task's project whichever task is current, and even if the card itself is
    // gone.
    QCoro::Task<void> reload = workspace->load(task.projectId);
    co_await reload;
}

void DealCard::hideTask()
{
    setFailure(std::nullopt);
    // Only clears the workspace's current task; unlike sendDone, it does not mark the task done.
    if (m_workspace)
        m_workspace->setTask(std::nullopt);
}

void DealCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Tokens tokens = Theme::tokens();
    painter.fillRect(rect(), tokens.panel);
    painter.fillRect(QRect(0, height() - 1, width(), 1), tokens.line);
}

void DealCard::paintTokens()
{
    const Tokens tokens = Theme::tokens();
    // Starts from the label's own palette so that the roles not set here keep their colours.
    QPalette failure = m_failureLabel->palette();
    failure.setColor(QPalette::WindowText, tokens.danger);
    failure.setColor(QPalette::Text, tokens.danger);
    m_failureLabel->setPalette(failure);
    QPalette hide = m_hide->palette();
    hide.setColor(QPalette::ButtonText, tokens.secondary);
    m_hide->setPalette(hide);
}

} // namespace zuvex
