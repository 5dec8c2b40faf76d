/*
 * Shows a project's folder tree in a list view and fetches a folder's level when it is first
 * opened. FileTreeLevels holds the state, FilesTreeRows a flat copy of the open rows, and
 * FilesTreeDelegate paints them by row number. A click or key reaches tap(), which emits opened()
 * for a file or toggles a folder and loads its level if needed. The model does not watch the
 * levels, so a change to them must be followed by sync() to become visible.
 */
#include "App/Projects/FilesTree.h"

#include "App/Kit/SizeDateText.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "ZuvexCore/Cabinet/ExplorerAPI.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

//! The flattened rows as a list model; the delegate paints them.
class FilesTreeRows final : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // The open flags are copied along with the rows and share their numbering, so painting needs
    // no access to the levels. The reset makes the view drop its current index, which sync() puts
    // back.
    void setRows(QList<FileTreeLevels::Row> rows, const FileTreeLevels& levels)
    {
        beginResetModel();
        m_rows = std::move(rows);
        m_openRows.clear();
        for (const FileTreeLevels::Row& r : m_rows)
            m_openRows.append(r.entry.dir && levels.isOpen(r.entry.rel));
        endResetModel();
    }
    // The selection is a path, not a row number, so it holds when folders above it open or close.
    // All rows are reported changed, which repaints both the old and the new one; an empty model
    // has no valid range to report.
    void setSelected(std::optional<QString> rel)
    {
        m_selected = std::move(rel);
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
    }

    const FileTreeLevels::Row& row(int i) const { return m_rows.at(i); }
    bool isOpen(int i) const { return m_openRows.at(i); }
    bool isSelected(int i) const { return m_selected && *m_selected == m_rows.at(i).entry.rel; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const TreeEntry& e = m_rows.at(index.row()).entry;
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return e.name;
        if (role == Qt::ToolTipRole)
            return e.rel;
        return {};
    }

private:
    QList<FileTreeLevels::Row> m_rows;
    QList<bool> m_openRows;
    std::optional<QString> m_selected;
};

namespace {

constexpr int rowHeight = 26;
constexpr int indentStep = 14;

class FilesTreeDelegate final : public QStyledItemDelegate
{
public:
    FilesTreeDelegate(FilesTreeRows* rows, QObject* parent) : QStyledItemDelegate(parent), m_rows(rows) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {100, rowHeight}; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int i = index.row();
        const FileTreeLevels::Row& row = m_rows->row(i);
        const Tokens t = Theme::tokens();
        const QRect r = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The view's own selection is switched off, so the highlight comes from the model and wins
        // over the fainter focus fill.
        if (m_rows->isSelected(i))
            p->fillRect(r, withOpacity(Color::fromHex(t.storedAccent), 0.18));
        else if (option.state & QStyle::State_HasFocus)
            p->fillRect(r, t.faint);

        // At depth 2 the glyph box starts 8 + 28 = 36 pixels from the left edge and the name 26
        // further on, at 62.
        int x = r.left() + 8 + row.depth * indentStep;
        const bool open = m_rows->isOpen(i);
        const QString glyph = row.entry.dir ? (open ? symbolGlyph(u"folder.fill") : symbolGlyph(u"folder"))
                                            : symbolGlyph(u"doc.text");
        p->setFont(symbolFont(15));
        p->setPen(row.entry.dir ? t.accentInk : t.secondary);
        p->drawText(QRect(x, r.top(), 18, r.height()), Qt::AlignCenter, glyph);
        x += 18 + 8;

        QString size;
        if (!row.entry.dir && row.entry.size)
            size = byteSizeText(*row.entry.size);
        const QFont caption = Theme::font(Theme::captionSize + 1);
        // The extra 10 keeps the name off the size: a text 40 wide reserves 50, and with the right
        // margin of 8 the name ends 58 before the edge. Folders and files without a size reserve
        // nothing.
        const int sizeWidth = size.isEmpty() ? 0 : QFontMetrics(caption).horizontalAdvance(size) + 10;
        if (!size.isEmpty()) {
            p->setFont(caption);
            p->setPen(t.tertiary);
            p->drawText(QRect(r.right() - sizeWidth - 8, r.top(), sizeWidth, r.height()),
                        Qt::AlignRight | Qt::AlignVCenter, size);
        }

        const bool heavy = row.entry.heavy.value_or(false);
        QFont nameFont = Theme::font(Theme::bodySize);
        nameFont.setItalic(heavy);
        p->setFont(nameFont);
        p->setPen(heavy ? t.tertiary : t.primary);
        // Deep rows can run out of room: in a row 300 wide at depth 20 the name would start at
        // 314, so the width is held at zero instead of going negative.
        const QRect nameRect(x, r.top(), std::max(0, r.right() - 8 - sizeWidth - x), r.height());
        p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(nameFont).elidedText(row.entry.name, Qt::ElideMiddle, nameRect.width()));
        p->restore();
    }

private:
    FilesTreeRows* m_rows;
};

} // namespace

FilesTree::FilesTree(RelayStore* store, QString projectId, std::optional<QString> selected, QWidget* parent)
    : QWidget(parent)
    , m_reads(store)
    , m_projectId(std::move(projectId))
    , m_failure(new ExplorerFailure(this))
    , m_list(new QListView(this))
    , m_rows(new FilesTreeRows(this))
{
    setObjectName(u"filesTree"_s);
    m_list->setObjectName(u"filesTreeList"_s);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new FilesTreeDelegate(m_rows, m_list));
    // Lets the view measure one row for all; it holds because sizeHint() gives the same size for
    // every row.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAccessibleName(u"Файлы проекта"_s);
    // Key presses go to the list when it has focus, so they are caught there by eventFilter().
    m_list->installEventFilter(this);
    m_rows->setSelected(std::move(selected));
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            tap(m_rows->row(index.row()).entry);
    });
    connect(m_failure, &ExplorerFailure::retry, this, &FilesTree::retry);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* failureBox = new QWidget(this);
    auto* failureLayout = new QVBoxLayout(failureBox);
    failureLayout->setContentsMargins(12, 4, 12, 8);
    failureLayout->addWidget(m_failure);
    layout->addWidget(failureBox);
    layout->addWidget(m_list, 1);
    // Run before the first load so that the failure box starts hidden; the empty path then asks
    // for the root level.
    sync();
    load(QString());
}

FilesTree::~FilesTree() = default;

void FilesTree::setSelected(std::optional<QString> rel)
{
    m_rows->setSelected(std::move(rel));
}

// The entry is taken by value because callers pass one from the model's rows, which sync()
// replaces while entry.rel is still needed for load().
void FilesTree::tap(TreeEntry entry)
{
    if (!entry.dir) {
        Q_EMIT opened(entry);
        return;
    }
    const bool nowOpen = m_levels.toggle(entry.rel);
    // Shows the folder as open or closed at once; children not fetched yet appear when load()
    // calls sync() again.
    sync();
    if (nowOpen)
        load(entry.rel);
}

void FilesTree::load(const QString& path)
{
    if (!m_levels.needsFetch(path))
        return;
    // Marked before the request starts, so closing and reopening a folder during the fetch does
    // not send a second one.
    m_levels.beginFetch(path);
    // Both lambdas copy the path, since the caller's string may be gone when the answer comes: in
    // retry() it belongs to a local list.
    QCoro::Task<void> task = m_reads.read<QList<TreeEntry>>(
        path, [id = m_projectId, path](RelayAPI& api) { return ExplorerAPI::tree(api, id, path); },
        [this, path](ExplorerOutcome<QList<TreeEntry>> outcome) {
            if (outcome.value)
                m_levels.store(path, std::move(*outcome.value));
            else
                m_levels.fail(path, outcome.failure.value_or(QString()));
            sync();
        });
    Q_UNUSED(task);
}

void FilesTree::retry()
{
    // Must come before the loads: it drops the failed levels, without which load() would return at
    // needsFetch(). The sync() after it removes the old failure text at once.
    const QList<QString> again = m_levels.retry();
    sync();
    for (const QString& path : again)
        load(path);
}

void FilesTree::sync()
{
    // The current row is remembered by path, since the reset loses the index and numbers shift:
    // with "src" at row 0 open over three children, "README.md" at row 4 moves to row 1 when "src"
    // closes. If the path is no longer shown, no row is made current.
    const QModelIndex current = m_list->currentIndex();
    const QString currentRel = current.isValid() ? m_rows->row(current.row()).entry.rel : QString();
    m_rows->setRows(m_levels.rows(), m_levels);
    if (!currentRel.isEmpty())
        for (int i = 0; i < m_rows->rowCount(); ++i)
            if (m_rows->row(i).entry.rel == currentRel) {
                m_list->setCurrentIndex(m_rows->index(i));
                break;
            }
    m_failure->setText(m_levels.failure().value_or(QString()));
    // Visibility follows whether a failure is recorded, not whether its text is empty. The
    // surrounding box is hidden, so its margins take no space either.
    m_failure->parentWidget()->setVisible(m_levels.failure().has_value());
}

bool FilesTree::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            const QModelIndex index = m_list->currentIndex();
            if (index.isValid())
                tap(m_rows->row(index.row()).entry);
            // The key is consumed even with no current row, so the list does not act on it as
            // well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zuvex
