/*
 * Shows the content of one commit, or of the uncommitted changes, fetched from the relay. Both
 * widgets work alike: the constructor draws a busy state and starts the read, the callback stores
 * either the value or the failure, and rebuild() picks one widget to match. The two optionals are
 * the whole state, a value wins over a failure, and neither means busy. At most one state widget
 * is in the layout at a time, and replaceState() swaps it.
 */
#include "App/Projects/CommitContent.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/Theme.h"
#include "App/Projects/CommitText.h"
#include "App/Projects/DiffText.h"
#include "ZuvexCore/Cabinet/ExplorerAPI.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

//! Replaces the shown state widget of a view with a new one.
void replaceState(QVBoxLayout* layout, QWidget*& current, QWidget* next, int stretch)
{
    if (current) {
        layout->removeWidget(current);
        current->hide();
        // Out of the tree at once, deleted later: it may be the sender of the signal running now.
        current->setParent(nullptr);
        current->deleteLater();
    }
    // `current` refers to the view's own m_state, so this assignment is what the next swap will
    // remove.
    current = next;
    layout->addWidget(next, stretch);
    next->show();
}

// The connection ends with `parent` or with the failure widget, whichever goes first, so `retry`
// is not called on a view that no longer exists.
ExplorerFailure* failureWithRetry(QWidget* parent, const QString& text, std::function<void()> retry)
{
    auto* failure = new ExplorerFailure(parent);
    failure->setText(text);
    QObject::connect(failure, &ExplorerFailure::retry, parent, std::move(retry));
    return failure;
}

// Puts the content above a stretch, so it keeps its own height at the top while the box fills the
// view. The box becomes its owner.
QWidget* atTop(QWidget* parent, QWidget* content)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(box);
    layout->addWidget(content);
    layout->addStretch(1);
    return box;
}

} // namespace

CommitContent::CommitContent(RelayStore* store, QString projectId, CommitSummary commit, QWidget* parent)
    : QWidget(parent)
    , m_reads(store)
    , m_projectId(std::move(projectId))
    , m_commit(std::move(commit))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(u"commitContent"_s);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    auto* title = new KitLabel(CommitText::subject(m_commit.subject), Theme::font(Theme::bodySize, QFont::DemiBold),
                               KitLabel::Ink::primary, this);
    title->setObjectName(u"commitTitle"_s);
    title->setMaxLines(2);
    m_layout->addWidget(title);
    // Busy comes first and the request second, so that the answer's own rebuild() is the later one
    // and replaces it.
    rebuild();
    load();
}

void CommitContent::load()
{
    // The id and the hash are captured by value, so the request does not read them through this
    // widget. The task object is dropped, as the result comes through the callback.
    QCoro::Task<void> task = m_reads.read<CommitDetail>(
        u"commit"_s, [id = m_projectId, hash = m_commit.hash](RelayAPI& api) { return ExplorerAPI::commit(api, id, hash); },
        [this](ExplorerOutcome<CommitDetail> outcome) {
            // Both fields are taken from each outcome, so a failure left from an earlier try
            // cannot outlive a later success.
            m_detail = std::move(outcome.value);
            m_failure = std::move(outcome.failure);
            rebuild();
        });
    Q_UNUSED(task);
}

void CommitContent::rebuild()
{
    if (m_detail) {
        auto* box = new QWidget(this);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        auto* meta = new KitLabel(CommitText::detailMeta(*m_detail), Theme::monospace(Theme::captionSize + 1),
                                  KitLabel::Ink::tertiary, box);
        meta->setObjectName(u"commitMeta"_s);
        column->addWidget(meta);
        if (m_detail->body && !m_detail->body->isEmpty()) {
            auto* body = new KitLabel(*m_detail->body, Theme::font(Theme::calloutSize), KitLabel::Ink::secondary, box);
            body->setObjectName(u"commitBody"_s);
            body->setTextInteractionFlags(Qt::TextSelectableByMouse);
            column->addWidget(body);
        }
        // An absent diff is handed over as an empty string; the stretch gives the diff all height
        // left below the texts.
        column->addWidget(new DiffText(m_detail->diff.value_or(QString()), box), 1);
        replaceState(m_layout, m_state, box, 1);
    } else if (m_failure) {
        // Clearing the failure before rebuild() is what brings the busy state back, since m_detail
        // is already empty in this branch. The clicked widget is replaced while its signal still
        // runs, which the delayed deletion in replaceState() allows.
        replaceState(m_layout, m_state, atTop(this, failureWithRetry(this, *m_failure, [this] {
                         m_failure.reset();
                         rebuild();
                         load();
                     })),
                     1);
    } else {
        replaceState(m_layout, m_state, new ExplorerBusy(this), 1);
    }
}

WorkDiff::WorkDiff(RelayStore* store, QString projectId, QWidget* parent)
    : QWidget(parent), m_reads(store), m_projectId(std::move(projectId)), m_layout(new QVBoxLayout(this))
{
    setObjectName(u"workDiff"_s);
    m_layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    load();
}

void WorkDiff::load()
{
    QCoro::Task<void> task = m_reads.read<QString>(
        u"diff"_s, [id = m_projectId](RelayAPI& api) { return ExplorerAPI::workDiff(api, id); },
        [this](ExplorerOutcome<QString> outcome) {
            m_diff = std::move(outcome.value);
            m_failure = std::move(outcome.failure);
            rebuild();
        });
    Q_UNUSED(task);
}

void WorkDiff::rebuild()
{
    // Trimming only decides which branch to take; DiffText gets the text as it came. A diff of
    // just "\n" counts as no changes and leads to the placeholder below.
    if (m_diff && !m_diff->trimmed().isEmpty()) {
        auto* box = new QWidget(this);
        auto* inset = new QVBoxLayout(box);
        inset->setContentsMargins(12, 12, 12, 12);
        inset->addWidget(new DiffText(*m_diff, box));
        replaceState(m_layout, m_state, box, 1);
    } else if (m_diff) {
        replaceState(m_layout, m_state,
                     new ExplorerPlaceholder(u"Незакоммиченных правок нет — всё сохранено в истории."_s, this), 1);
    } else if (m_failure) {
        auto* box = new QWidget(this);
        auto* inset = new QVBoxLayout(box);
        inset->setContentsMargins(12, 12, 12, 12);
        inset->addWidget(failureWithRetry(box, *m_failure, [this] {
            m_failure.reset();
            rebuild();
            load();
        }));
        inset->addStretch(1);
        replaceState(m_layout, m_state, box, 1);
    } else {
        replaceState(m_layout, m_state, new ExplorerBusy(this), 1);
    }
}

} // namespace zuvex
