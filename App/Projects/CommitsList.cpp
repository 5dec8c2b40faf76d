/*
 * Lists a project's commits under a header with the Git state, a failure or an empty-history text.
 * The log and the state are read independently and may arrive in either order; each callback
 * stores its outcome, marks itself done and rebuilds. Rows appear as soon as the log is in, while
 * the header stays empty until both reads have ended. Header and rows are separate widgets in one
 * scrolled column, so a state answer can replace the header alone. A click or key on a row leaves
 * the list as `opened`, and the tint changes through setSelected().
 */
#include "App/Projects/CommitsList.h"

#include "App/Kit/Chip.h"
#include "App/Kit/Divider.h"
#include "App/Kit/FlowChips.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/Look.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Projects/CommitText.h"
#include "App/Kit/ToolTip.h"
#include "ZuvexCore/Cabinet/ExplorerAPI.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

//! "GitHub" with the link symbol; opens the address in the browser on a click.
class GithubLink final : public QToolButton
{
public:
    GithubLink(QUrl url, QWidget* parent) : QToolButton(parent), m_url(std::move(url))
    {
        setObjectName(u"gitGithub"_s);
        setAutoRaise(true);
        setCursor(Qt::PointingHandCursor);
        // paintEvent() draws the visible words itself and does not use this text, so a change of
        // wording has to be made in both places.
        setText(symbolGlyph(u"link") + u" GitHub"_s);
        setToolTip(plainToolTip(m_url.toString()));
        setAccessibleName(u"Открыть репозиторий на GitHub"_s);
        setFont(Theme::font(Theme::captionSize + 1));
        connect(this, &QToolButton::clicked, this, [this] { QDesktopServices::openUrl(m_url); });
    }
    const QUrl& url() const { return m_url; }

protected:
    // Draws without the base class because the glyph and the word need different fonts; the usual
    // button frame is therefore not painted.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const Tokens t = Theme::tokens();
        p.setPen(t.link);
        const QString glyph = symbolGlyph(u"link");
        QFont symbol = symbolFont(13);
        p.setFont(symbol);
        const int glyphWidth = 16;
        p.drawText(QRect(0, 0, glyphWidth, height()), Qt::AlignCenter, glyph);
        p.setFont(font());
        p.drawText(rect().adjusted(glyphWidth + 3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, u"GitHub"_s);
    }
    QSize sizeHint() const override
    {
        // Mirrors the offsets in paintEvent(): a 16 wide glyph, a gap of 3, the word, and 2 to
        // spare. Changing one without the other clips or misplaces the word.
        return {16 + 3 + QFontMetrics(font()).horizontalAdvance(u"GitHub"_s) + 2, 22};
    }

private:
    QUrl m_url;
};

} // namespace

CommitsList::CommitsList(RelayStore* store, QString projectId, std::optional<QString> selected, QWidget* parent)
    : QWidget(parent)
    , m_reads(store)
    , m_projectId(std::move(projectId))
    , m_selected(std::move(selected))
    , m_scroll(new QScrollArea(this))
{
    setObjectName(u"commitsList"_s);
    m_scroll->setObjectName(u"commitsScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_column = new QWidget;
    m_column->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 4, 0, 8);
    column->setSpacing(0);
    // The stretch stays last, since the header goes in at index 0 and the rows at 1; it keeps a
    // short history at the top.
    column->addStretch(1);
    m_scroll->setWidget(m_column);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    // Creates both the header and the rows widget at once, so index 1 exists for the rows and
    // later swaps find something to replace.
    rebuild(true);
    load();
}

void CommitsList::load()
{
    QCoro::Task<void> log = m_reads.read<QList<CommitSummary>>(
        u"log"_s, [id = m_projectId](RelayAPI& api) { return ExplorerAPI::gitLog(api, id, logLimit); },
        [this](ExplorerOutcome<QList<CommitSummary>> outcome) {
            m_commits = std::move(outcome.value);
            m_logFailure = std::move(outcome.failure);
            m_logDone = true;
            // The log's answer changes the rows as well as the header, so both are built again.
            rebuild(true);
        });
    QCoro::Task<void> state = m_reads.read<GitState>(
        u"state"_s, [id = m_projectId](RelayAPI& api) { return ExplorerAPI::git(api, id); },
        [this](ExplorerOutcome<GitState> outcome) {
            m_git = std::move(outcome.value);
            m_stateFailure = std::move(outcome.failure);
            m_stateDone = true;
            // The state does not affect the rows; leaving them alone keeps their widgets and the
            // keyboard focus.
            rebuild(false);
        });
    Q_UNUSED(log);
    Q_UNUSED(state);
}

// Tints existing rows without emitting `opened`. The hash is kept, so rows built later take the
// tint from it too; an absent or unknown hash leaves no row tinted.
void CommitsList::setSelected(std::optional<QString> hash)
{
    m_selected = std::move(hash);
    for (CommitRow* row : rows())
        row->setSelected(m_selected && *m_selected == row->commit().hash);
}

QList<CommitRow*> CommitsList::rows() const
{
    // Direct children come in the order of creation, which is the order of the log.
    return m_rows ? m_rows->findChildren<CommitRow*>(Qt::FindDirectChildrenOnly) : QList<CommitRow*>();
}

void CommitsList::rebuild(bool rows)
{
    // Taking the old widget's parent away also removes it from the column's layout. For the
    // header, the rows then slide from index 0 back to 1 when the new header is inserted at 0.
    const auto swap = [this](QWidget*& current, QWidget* next, int at) {
        // Deleted later: its retry button may be the sender of the signal running now.
        if (current) {
            current->hide();
            current->setParent(nullptr);
            current->deleteLater();
        }
        current = next;
        static_cast<QVBoxLayout*>(m_column->layout())->insertWidget(at, next);
        next->show();
    };

    auto* header = new QWidget(m_column);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const CommitText::History shown = CommitText::history(loaded(), m_commits, m_git, m_logFailure, m_stateFailure);
    // Moves the content into an inset box owned by the header and draws a divider under it. That
    // is why the contents below can be created without a parent.
    const auto padded = [&](QWidget* content, int top, int bottom) {
        auto* box = new QWidget(header);
        auto* inset = new QHBoxLayout(box);
        inset->setContentsMargins(12, top, 12, bottom);
        content->setParent(box);
        inset->addWidget(content, 1);
        column->addWidget(box);
        column->addWidget(new Divider(Qt::Horizontal, 0, header));
    };
    if (shown.stateLine && m_git) {
        // The chips wrap in rows: side by side they overflow the 320-point column.
        auto* line = new FlowChips;
        line->setObjectName(u"gitStateLine"_s);
        for (const QString& text : CommitText::stateChips(*m_git)) {
            auto* chip = new Chip(text, Chip::Tone::plain, line);
            chip->setObjectName(u"gitChip"_s);
            line->addWidget(chip);
        }
        if (const std::optional<QUrl> url = CommitText::githubLink(*m_git))
            line->addWidget(new GithubLink(*url, line));
        padded(line, 6, 8);
    }
    if (shown.failure) {
        auto* failure = new ExplorerFailure;
        failure->setText(*shown.failure);
        // Either read may have failed, yet both are asked again, so both results, both failures
        // and both done flags are cleared together. Rebuilding before load() takes the old rows
        // and the failure off the screen while waiting.
        connect(failure, &ExplorerFailure::retry, this, [this] {
            m_commits.reset();
            m_git.reset();
            m_logFailure.reset();
            m_stateFailure.reset();
            m_logDone = m_stateDone = false;
            rebuild(true);
            load();
        });
        padded(failure, 8, 10);
    }
    if (shown.emptyText) {
        auto* empty = new KitLabel(*shown.emptyText, Theme::font(Theme::bodySize), KitLabel::Ink::secondary);
        empty->setObjectName(u"historyEmpty"_s);
        padded(empty, 8, 8);
    }
    swap(m_header, header, 0);
    if (!rows)
        return;

    auto* list = new QWidget(m_column);
    auto* rowsLayout = new QVBoxLayout(list);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    // Without a log the loop runs over an empty list, and an empty rows widget still takes its
    // place in the column.
    for (const CommitSummary& commit : m_commits.value_or(QList<CommitSummary>())) {
        auto* row = new CommitRow(commit, list);
        row->setSelected(m_selected && *m_selected == commit.hash);
        // The connection belongs to the row, so the captured pointer is valid whenever it runs. If
        // a listener causes a rebuild, the delayed deletion keeps the row and the commit passed by
        // reference alive during the signal.
        connect(row, &CommitRow::clicked, this, [this, row] { Q_EMIT opened(row->commit()); });
        rowsLayout->addWidget(row);
    }
    swap(m_rows, list, 1);
}

CommitRow::CommitRow(CommitSummary commit, QWidget* parent)
    : QWidget(parent), m_commit(std::move(commit)), m_added(new QLabel(this)), m_removed(new QLabel(this))
{
    setObjectName(u"commitRow"_s);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(CommitText::subject(m_commit.subject));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 7, 12, 7);
    row->setSpacing(10);
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    auto* subject = new KitLabel(CommitText::subject(m_commit.subject), Theme::font(Theme::calloutSize + 1, QFont::DemiBold),
                                 KitLabel::Ink::primary, this);
    subject->setObjectName(u"commitSubject"_s);
    subject->setMaxLines(2);
    auto* meta = new KitLabel(CommitText::metaLine(m_commit), Theme::font(Theme::captionSize + 1), KitLabel::Ink::tertiary, this);
    meta->setObjectName(u"commitRowMeta"_s);
    meta->setMaxLines(1);
    text->addWidget(subject);
    text->addWidget(meta);
    row->addLayout(text, 1);
    auto* counts = new QHBoxLayout;
    counts->setSpacing(4);
    for (auto [label, value, name] : {std::tuple{m_added, CommitText::addedText(m_commit), u"commitAdded"_s},
                                      std::tuple{m_removed, CommitText::removedText(m_commit), u"commitRemoved"_s}}) {
        label->setObjectName(name);
        // Keeps QLabel from guessing whether the text is rich text.
        label->setTextFormat(Qt::PlainText);
        label->setText(value);
        label->setFont(Theme::monospace(11.5));
        counts->addWidget(label);
    }
    row->addLayout(counts);
    row->setAlignment(counts, Qt::AlignTop);
    // The count labels hold fixed palette colours, so they need recolour() to read the theme's
    // tokens afresh.
    Look::follow(this, [this] { recolour(); });
}

void CommitRow::setSelected(bool selected)
{
    // An unchanged row is not repainted, so setSelected() on the list touches just the rows that
    // gain or lose the tint.
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void CommitRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const Tokens t = Theme::tokens();
    // Selection wins over focus: a row with both shows only the accent tint. The labels are child
    // widgets and are painted over the fill.
    if (m_selected)
        p.fillRect(rect(), withOpacity(Color::fromHex(t.storedAccent), 0.18));
    else if (hasFocus())
        p.fillRect(rect(), t.faint);
}

void CommitRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // the position is checked; dragging off the row cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void CommitRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT clicked();
        return;
    }
    // Other keys go to the base class, which ignores them and so lets them reach the parent, for
    // example for scrolling.
    QWidget::keyPressEvent(event);
}

void CommitRow::recolour()
{
    const Tokens t = Theme::tokens();
    for (auto [label, colour] : {std::pair{m_added, t.ok}, std::pair{m_removed, t.danger}}) {
        QPalette p = label->palette();
        // Sets the colour for the active, inactive and disabled groups alike, so the counts look
        // the same in a window without focus.
        p.setColor(QPalette::WindowText, colour);
        label->setPalette(p);
    }
}

} // namespace zuvex
