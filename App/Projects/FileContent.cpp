/*
 * Fetches one project file and shows a header over a body: a Markdown page, plain source or a note
 * for binary content. load() puts the outcome into m_view and m_failure, and rebuild() draws the
 * whole content from those two, showing the busy widget while neither is set. The source switch
 * replaces only the body through rebuildBody(), without a new request. Source text goes in through
 * a TextFeeder, which appends what exceeds the first slice from a zero-interval timer.
 */
#include "App/Projects/FileContent.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/MarkdownView.h"
#include "App/Kit/Segmented.h"
#include "App/Kit/Theme.h"
#include "App/Projects/FileContentText.h"
#include "ZuvexCore/Cabinet/ExplorerAPI.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

QPlainTextEdit* makeExplorerText(QWidget* parent)
{
    auto* text = new QPlainTextEdit(parent);
    text->setReadOnly(true);
    // With undo on, each slice appended later would also be recorded in the undo history.
    text->setUndoRedoEnabled(false);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setFrameShape(QFrame::NoFrame);
    text->setFont(Theme::monospace(12));
    text->document()->setDocumentMargin(12);
    text->setBackgroundVisible(false);
    QPalette p = text->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    text->setPalette(p);
    text->viewport()->setAutoFillBackground(false);
    return text;
}

namespace {

//! Hands a long text to its view a slice at a time, a few milliseconds each, so that the first
//! screen shows at once and the window keeps answering while the rest goes in.
class TextFeeder final : public QObject
{
public:
    // Counted in UTF-16 units, not bytes: a text of 300,000 goes in as 131,072 at once, then
    // 65,536, 65,536 and 37,856.
    static constexpr qsizetype firstSlice = 128 * 1024;
    static constexpr qsizetype slice = 64 * 1024;

    // The view is the parent, so closing it midway destroys the feeder and its timer too. A text
    // that fits the first slice finishes here and never starts the timer.
    TextFeeder(QPlainTextEdit* view, QString text) : QObject(view), m_view(view), m_text(std::move(text))
    {
        m_view->setPlainText(m_text.left(firstSlice));
        m_at = std::min(firstSlice, m_text.size());
        if (m_at == m_text.size()) {
            finish();
            return;
        }
        m_view->setProperty("explorerFilling", true);
        connect(&m_timer, &QTimer::timeout, this, &TextFeeder::step);
        m_timer.start(0);
    }

private:
    void step()
    {
        QElapsedTimer spent;
        spent.start();
        // A separate cursor appends without scrolling the view, as moving the view's own cursor to
        // the end would.
        QTextCursor end(m_view->document());
        end.movePosition(QTextCursor::End);
        // The clock is read before each slice, so one that takes longer than 8 ms still goes in,
        // and ends that turn; the next timeout carries on from m_at.
        while (m_at < m_text.size() && spent.elapsed() < 8) {
            const qsizetype n = std::min(slice, m_text.size() - m_at);
            end.insertText(QStringView(m_text).mid(m_at, n).toString());
            m_at += n;
        }
        if (m_at == m_text.size())
            finish();
    }
    void finish()
    {
        m_timer.stop();
        m_view->setProperty("explorerFilling", false);
        // Deferred because this can run inside step(), on the timer's own signal, or inside the
        // constructor.
        deleteLater();
    }

    QPlainTextEdit* m_view;
    QString m_text;
    qsizetype m_at = 0;
    QTimer m_timer;
};

} // namespace

void fillExplorerText(QPlainTextEdit* view, QString text)
{
    // No pointer is kept: the feeder belongs to the view and deletes itself when the text is in.
    new TextFeeder(view, std::move(text));
}

// m_markdown is worked out from m_entry, not from the parameter, which has been moved from by
// then; this relies on m_entry being declared before m_markdown.
FileContent::FileContent(RelayStore* store, QString projectId, TreeEntry entry, QWidget* parent)
    : QWidget(parent)
    , m_reads(store)
    , m_projectId(std::move(projectId))
    , m_entry(std::move(entry))
    , m_markdown(FileContentText::isMarkdown(m_entry.name))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(u"fileContent"_s);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    rebuild();
    load();
}

void FileContent::load()
{
    // The request holds copies of the id and path, so it does not read this widget's members while
    // it runs. The task handle is not awaited; the callback delivers the result.
    QCoro::Task<void> task = m_reads.read<FileView>(
        u"file"_s, [id = m_projectId, rel = m_entry.rel](RelayAPI& api) { return ExplorerAPI::file(api, id, rel); },
        [this](ExplorerOutcome<FileView> outcome) {
            m_view = std::move(outcome.value);
            m_failure = std::move(outcome.failure);
            rebuild();
        });
    Q_UNUSED(task);
}

void FileContent::setSource(bool source)
{
    if (source == m_source)
        return;
    // Set before the switch is touched: should setSelection() come back as selectionChanged, the
    // nested call stops at the check above. Before the file has arrived there is no switch or
    // body, and the value waits for rebuild().
    m_source = source;
    if (m_switch)
        m_switch->setSelection(source);
    rebuildBody();
}

void FileContent::rebuild()
{
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->hide();
        m_content->setParent(nullptr);
        // Deletion must wait for the event loop, because a retry gets here from a signal of the
        // failure widget inside this very content.
        m_content->deleteLater();
    }
    // These point into the content just dropped; left set, setSource() or rebuildBody() would
    // reach widgets awaiting deletion.
    m_body = nullptr;
    m_bodyLayout = nullptr;
    m_switch = nullptr;
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (m_view) {
        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        auto* line = new KitLabel(FileContentText::headerLine(*m_view), Theme::monospace(Theme::captionSize + 1),
                                  KitLabel::Ink::tertiary, m_content);
        line->setObjectName(u"fileHeader"_s);
        line->setMaxLines(2);
        header->addWidget(line, 1);
        if (m_markdown) {
            m_switch = new Segmented({{false, u"Страница"_s}, {true, u"Исходник"_s}}, false, m_content);
            m_switch->setObjectName(u"fileSourceSwitch"_s);
            m_switch->setAccessibleName(u"Страница или исходник"_s);
            // Selected before connecting, so restoring the choice is not taken for a user's
            // change.
            m_switch->setSelection(m_source);
            connect(m_switch, &Segmented::selectionChanged, this,
                    [this](const QVariant& value) { setSource(value.toBool()); });
            header->addWidget(m_switch, 0, Qt::AlignTop);
        }
        column->addLayout(header);
        auto* bodyBox = new QWidget(m_content);
        m_bodyLayout = new QVBoxLayout(bodyBox);
        m_bodyLayout->setContentsMargins(0, 0, 0, 0);
        column->addWidget(bodyBox, 1);
        rebuildBody();
    } else if (m_failure) {
        auto* failure = new ExplorerFailure(m_content);
        failure->setText(*m_failure);
        connect(failure, &ExplorerFailure::retry, this, [this] {
            // Cleared before rebuild(), which then shows the busy widget instead of the old
            // failure while load() runs.
            m_failure.reset();
            rebuild();
            load();
        });
        column->addWidget(failure);
        column->addStretch(1);
    } else {
        column->addWidget(new ExplorerBusy(m_content), 1);
    }
    m_layout->addWidget(m_content);
    m_content->show();
}

void FileContent::rebuildBody()
{
    if (!m_bodyLayout)
        return;
    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_body = makeBody();
    m_bodyLayout->addWidget(m_body);
    m_body->show();
}

// Needs m_view and m_bodyLayout; rebuild() creates the layout only when m_view is set, and
// rebuildBody() returns early without it.
QWidget* FileContent::makeBody()
{
    QWidget* parent = m_bodyLayout->parentWidget();
    // The binary flag wins over the switch: a binary "notes.md" gives the note in either position.
    // Otherwise "notes.md" gives the page until m_source is true, and "main.cpp" gives the source.
    switch (FileContentText::body(*m_view, m_markdown, m_source)) {
    case FileContentText::Body::notText: {
        auto* box = new QWidget(parent);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* note = new KitLabel(u"Это не текст — показывать нечего."_s, Theme::font(Theme::bodySize),
                                  KitLabel::Ink::secondary, box);
        note->setObjectName(u"fileNotText"_s);
        layout->addWidget(note);
        layout->addStretch(1);
        return box;
    }
    case FileContentText::Body::page: {
        auto* page = new MarkdownDocument(FileContentText::shownText(m_view->text));
        page->setObjectName(u"filePage"_s);
        // A project's file is outside text: only web addresses open from it.
        page->view()->setWebLinksOnly(true);
        page->viewport()->setAutoFillBackground(false);
        page->widget()->setAutoFillBackground(false);
        return explorerPanel(page, 0.5, parent);
    }
    case FileContentText::Body::source:
        break;
    }
    QPlainTextEdit* text = makeExplorerText(nullptr);
    text->setObjectName(u"fileText"_s);
    fillExplorerText(text, FileContentText::shownText(m_view->text));
    return explorerPanel(text, 1, parent);
}

} // namespace zuvex
