/*
 * Lays out the project explorer: a switch of sides above a list, with a detail area beside it in
 * the wide form and modal sheets in the narrow one. Changing the side rebuilds the list and, when
 * wide, the detail; picking a file or commit stores it in m_file or m_commit, marks it in the list
 * and shows its content. List and detail widgets are thrown away when the side changes, so those
 * two members are what carries a choice over from one side to another.
 */
#include "App/Projects/ExplorerView.h"

#include "App/Kit/Divider.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/Segmented.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Projects/CommitContent.h"
#include "App/Projects/CommitText.h"
#include "App/Projects/CommitsList.h"
#include "App/Projects/ExplorerPieces.h"
#include "App/Projects/FileContent.h"
#include "App/Projects/FilesTree.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

//! The list column of the wide form, on the primary colour at 0.03.
class ExplorerColumn final : public QWidget
{
public:
    explicit ExplorerColumn(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), withOpacity(Theme::tokens().primary, 0.03));
    }
};

// Swaps the widget in a layout and updates the caller's pointer through the reference, so m_list
// or m_detail does not keep pointing at a widget about to be deleted. A null `next` leaves the
// area empty.
void replace(QVBoxLayout* layout, QWidget*& current, QWidget* next)
{
    if (current) {
        layout->removeWidget(current);
        current->hide();
        // Out of the tree at once, deleted later: it may be the sender of the signal running now.
        current->setParent(nullptr);
        current->deleteLater();
    }
    current = next;
    if (next) {
        layout->addWidget(next, 1);
        // A child added to a parent already on screen stays hidden until it is shown.
        next->show();
    }
}

// Wraps `content` in a box with margins. The box becomes its parent, so when replace() drops the
// box the content goes with it.
QWidget* inset(QWidget* content, int margin, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(margin, margin, margin, margin);
    content->setParent(box);
    layout->addWidget(content);
    return box;
}

} // namespace

ExplorerView::ExplorerView(RelayStore* store, RelayProject project, bool wide, QWidget* parent)
    : QWidget(parent), m_store(store), m_project(std::move(project)), m_wide(wide), m_switch(nullptr),
      m_columnLayout(nullptr)
{
    setObjectName(u"explorerView"_s);
    QList<Segmented::Option> options;
    for (Side side : ExplorerSides::all())
        options.append({ExplorerSides::raw(side), ExplorerSides::title(side)});

    QWidget* column = wide ? new ExplorerColumn(this) : new QWidget(this);
    column->setObjectName(u"explorerColumn"_s);
    m_columnLayout = new QVBoxLayout(column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    m_switch = new Segmented(options, false, column);
    m_switch->setObjectName(u"explorerSide"_s);
    m_switch->setAccessibleName(u"Что смотреть"_s);
    m_switch->setSelection(ExplorerSides::raw(m_side));
    connect(m_switch, &Segmented::selectionChanged, this, [this](const QVariant& value) {
        // The options carry raw keys, so the value is turned back into a side first; a text that
        // matches none is ignored.
        if (const std::optional<Side> side = ExplorerSides::fromRaw(value.toString()))
            setSide(*side);
    });
    auto* switchRow = new QHBoxLayout;
    switchRow->setContentsMargins(12, 12, 12, 12);
    switchRow->addWidget(m_switch);
    switchRow->addStretch(1);
    m_columnLayout->addLayout(switchRow);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Only the wide form gets a detail area. The narrow one sets no m_detailLayout here, and
    // showDetail() returns before using it.
    if (wide) {
        column->setFixedWidth(320);
        row->addWidget(column);
        row->addWidget(new Divider(Qt::Vertical, 0, this));
        auto* detail = new QWidget(this);
        detail->setObjectName(u"explorerDetail"_s);
        m_detailLayout = new QVBoxLayout(detail);
        m_detailLayout->setContentsMargins(0, 0, 0, 0);
        row->addWidget(detail, 1);
    } else {
        row->addWidget(column, 1);
    }
    showList();
    showDetail();
}

void ExplorerView::setSide(Side side)
{
    if (side == m_side)
        return;
    // The new side is stored before the switch is set: if the switch reports the selection back,
    // the check above ends that call.
    m_side = side;
    m_switch->setSelection(ExplorerSides::raw(side));
    showList();
    showDetail();
}

void ExplorerView::showList()
{
    QWidget* next = nullptr;
    switch (m_side) {
    case Side::files: {
        // The tree is new each time, so it is told which file was chosen before; in the wide form,
        // going to the history and back keeps the mark.
        auto* tree = new FilesTree(m_store, m_project.id, m_file ? std::optional(m_file->rel) : std::nullopt, this);
        connect(tree, &FilesTree::opened, this, &ExplorerView::openFile);
        next = tree;
        break;
    }
    case Side::log: {
        auto* log = new CommitsList(m_store, m_project.id, m_commit ? std::optional(m_commit->hash) : std::nullopt, this);
        connect(log, &CommitsList::opened, this, &ExplorerView::openCommit);
        next = log;
        break;
    }
    case Side::work:
        // The wide form has the diff in the detail area, so the list holds just a note; the narrow
        // form puts the diff here itself.
        if (m_wide) {
            auto* note = new KitLabel(u"Незакоммиченные правки — справа."_s, Theme::font(Theme::calloutSize),
                                      KitLabel::Ink::secondary, this);
            note->setObjectName(u"explorerWorkNote"_s);
            note->setAlignment(Qt::AlignCenter);
            auto* box = new QWidget(this);
            auto* layout = new QVBoxLayout(box);
            layout->addStretch(1);
            layout->addWidget(note, 0, Qt::AlignHCenter);
            layout->addStretch(1);
            next = box;
        } else {
            next = new WorkDiff(m_store, m_project.id, this);
        }
        break;
    }
    replace(m_columnLayout, m_list, next);
}

void ExplorerView::showDetail()
{
    if (!m_wide)
        return;
    QWidget* next = nullptr;
    switch (m_side) {
    case Side::files:
        // The stored choice decides: the file's content if there is one, a hint if not. The
        // content is made without a parent and gets one from inset().
        next = m_file ? inset(new FileContent(m_store, m_project.id, *m_file), 16, this)
                      : new ExplorerPlaceholder(u"Выберите файл слева — покажу, что внутри."_s, this);
        break;
    case Side::log:
        next = m_commit ? inset(new CommitContent(m_store, m_project.id, *m_commit), 16, this)
                        : new ExplorerPlaceholder(u"Выберите коммит слева — покажу, что в нём менялось."_s, this);
        break;
    case Side::work:
        next = inset(new WorkDiff(m_store, m_project.id), 4, this);
        break;
    }
    replace(m_detailLayout, m_detail, next);
}

void ExplorerView::openFile(TreeEntry entry)
{
    m_file = std::move(entry);
    // m_list holds a different kind of widget for each side; when the tree is not the one shown,
    // the cast gives null and the mark is skipped.
    if (auto* tree = qobject_cast<FilesTree*>(m_list))
        tree->setSelected(m_file->rel);
    if (m_wide)
        showDetail();
    else
        openSheet(m_file->name, new FileContent(m_store, m_project.id, *m_file));
}

void ExplorerView::openCommit(CommitSummary commit)
{
    m_commit = std::move(commit);
    if (auto* log = qobject_cast<CommitsList*>(m_list))
        log->setSelected(m_commit->hash);
    // Picking the same commit again in the wide form still builds a new content widget; nothing
    // here compares the hashes.
    if (m_wide)
        showDetail();
    else
        openSheet(CommitText::subject(m_commit->subject), new CommitContent(m_store, m_project.id, *m_commit));
}

void ExplorerView::openSheet(const QString& title, QWidget* content)
{
    if (m_sheet)
        m_sheet->close();
    auto* sheet = new SheetFrame(title, content, this);
    m_sheet = sheet;
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        // Closing clears the choice, so opening the same entry again presents the sheet again.
        if (m_sheet == sheet) {
            m_file.reset();
            m_commit.reset();
            if (auto* tree = qobject_cast<FilesTree*>(m_list))
                tree->setSelected(std::nullopt);
            if (auto* log = qobject_cast<CommitsList*>(m_list))
                log->setSelected(std::nullopt);
        }
        // The sheet is still sending finished() here, so it is deleted later from the event loop,
        // along with the content it owns.
        sheet->deleteLater();
    });
    // Returns at once; the rest happens in the handler above when the sheet finishes.
    sheet->open();
}

SheetFrame::SheetFrame(const QString& title, QWidget* content, QWidget* parent) : QDialog(parent)
{
    setObjectName(u"explorerSheet"_s);
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setMinimumSize(720, 520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* heading = new KitLabel(title, Theme::font(Theme::bodySize, QFont::DemiBold), KitLabel::Ink::primary, this);
    heading->setObjectName(u"sheetTitle"_s);
    heading->setMaxLines(2);
    header->addWidget(heading, 1);
    auto* done = new ZuvexButton(ZuvexButton::Kind::bordered, u"Готово"_s, this);
    done->setObjectName(u"sheetDone"_s);
    // accept() ends the dialog with finished(), the signal that closing the window also leads to,
    // so the view has one place to tidy up.
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(done, 0, Qt::AlignTop);
    column->addLayout(header);
    // The frame takes the content over, so the caller can pass it without a parent and need not
    // delete it.
    content->setParent(this);
    column->addWidget(content, 1);
}

} // namespace zuvex
