/*
 * Shows one exchange folder with its breadcrumb, rows, upload progress and drop overlay, and
 * passes the user's actions to FilesState. Actions start coroutines on the state; its changed
 * signal leads to refresh(), which redraws from the state, while its other signals open a preview
 * or a save dialog. The section keeps copies of the path, entries and opening mark it last drew,
 * so that refresh() rebuilds only what differs. Files from the dialog and from a drop meet in
 * upload().
 */
#include "App/Cabinet/FilesSection.h"

#include "App/Cabinet/FilePreview.h"
#include "App/Cabinet/FileSymbol.h"
#include "App/Cabinet/FilesLogic.h"
#include "App/Cabinet/IconButton.h"
#include "App/Cabinet/SectionParts.h"
#include "App/Cabinet/StatePages.h"
#include "App/Cabinet/TextPreviewSheet.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/NamePrompt.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

//! A file dialog that goes once closed; it is opened by the caller.
QFileDialog* fileDialog(QWidget* parent, const QString& title, const QString& name, QFileDialog::AcceptMode accept,
                        QFileDialog::FileMode mode)
{
    // The dialog is returned unopened so that the caller can connect its signals first; once
    // closed it deletes itself, so the pointer is not to be kept.
    auto* dialog = new QFileDialog(parent, title);
    dialog->setObjectName(name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(accept);
    dialog->setFileMode(mode);
    return dialog;
}

// The values are indexes into m_listing, so their order must match the order in which the
// constructor adds the pages.
enum Page { busyPage, failurePage, rowsPage, emptyPage };

//! A breadcrumb item: plain text, emphasised and inert for the folder shown.
class Crumb final : public QAbstractButton
{
public:
    // The current flag is fixed at construction; a new path is shown by building new crumbs, not
    // by changing these. Being disabled, the current one sends no clicks, and it is left out of
    // the Tab order.
    Crumb(const FilesLogic::Crumb& crumb, QWidget* parent) : QAbstractButton(parent), m_current(crumb.current)
    {
        setObjectName(u"crumb"_s);
        setText(crumb.title);
        setAccessibleName(crumb.title);
        setEnabled(!m_current);
        setCursor(m_current ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setFocusPolicy(m_current ? Qt::NoFocus : Qt::TabFocus);
        setFont(Theme::font(Theme::calloutSize, m_current ? QFont::DemiBold : QFont::Normal));
    }
    QSize sizeHint() const override
    {
        // Four extra pixels each way leave two on either side of the centred text: a text 50 wide
        // asks for 54.
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 4, metrics.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Tokens t = Theme::tokens();
        QPainter p(this);
        p.setFont(font());
        p.setPen(m_current ? t.primary : t.accentInk);
        p.drawText(rect(), Qt::AlignCenter, text());
        // The button paints itself entirely, so without this underline keyboard focus would not be
        // seen.
        if (hasFocus()) {
            p.setPen(QPen(withOpacity(t.accentInk, 0.6), 1));
            p.drawLine(QPointF(2, height() - 1.5), QPointF(width() - 2, height() - 1.5));
        }
    }

private:
    bool m_current;
};

//! The empty folder's dashed box.
class EmptyBox final : public QWidget
{
public:
    explicit EmptyBox(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(u"emptyFolder"_s);
        setMinimumHeight(90);
        auto* box = new QVBoxLayout(this);
        auto* line = new KitLabel(u"Пусто — перетащите сюда файл из файлового менеджера."_s, Theme::font(Theme::calloutSize),
                                  KitLabel::Ink::secondary, this);
        line->setAlignment(Qt::AlignCenter);
        box->addWidget(line);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(Theme::tokens().lineStrong, 1);
        // Dash lengths count in pen widths; at width 1 that is 5 pixels drawn and 4 left out.
        pen.setDashPattern({5, 4});
        p.setPen(pen);
        // Half a pixel inwards keeps the one-pixel outline inside the widget instead of half cut
        // off at its edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

//! What shows over the section while files are dragged over it; it takes no clicks.
class DropOverlay final : public QWidget
{
public:
    // Starts hidden, because refresh() decides when it shows. Its parent's layout does not hold
    // it, so resizeEvent() has to place it.
    explicit DropOverlay(QWidget* parent) : QWidget(parent)
    {
        setObjectName(u"dropOverlay"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    void setText(const QString& text)
    {
        m_text = text;
        update();
    }
    const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Tokens t = Theme::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The outline is 2 wide and reaches 1 beyond its path, hence the inset of 1.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        // The faint fill is drawn without a pen, and the dashed outline follows with no brush, so
        // neither call draws the other's share.
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(Color::fromHex(Theme::storedAccent()), 0.06));
        p.drawRoundedRect(box, 16, 16);
        QPen pen(t.accentInk, 2);
        pen.setDashPattern({4, 3}); // in units of the pen's width: 8 and 6 points
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 16, 16);
        p.setPen(t.primary);
        p.setFont(Theme::font(Theme::bodySize, QFont::DemiBold));
        p.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignCenter | Qt::TextWordWrap, m_text);
    }

private:
    QString m_text;
};

// Collects the local paths of a drag. A mixed drag keeps its files and loses its web links;
// missing data or data without URLs gives an empty list, which the drag handlers take as a
// refusal.
QStringList localFiles(const QMimeData* data)
{
    QStringList out;
    if (!data || !data->hasUrls())
        return out;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            out << url.toLocalFile();
    return out;
}

} // namespace

// The state is a child of the section and lives as long as it does. The widgets are all made
// before the first refresh(), which touches most of them, and the listing is not requested until
// the section is first shown.
FilesSection::FilesSection(RelayStore* store, QWidget* parent)
    : QWidget(parent), m_state(new FilesState(store, this))
{
    setObjectName(u"filesSection"_s);
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new SectionBody(this);
    layout->addWidget(body);

    body->addWidget(new SectionLead(u"Кладёте файл — агент его видит. Готовое он складывает обратно, забираете "
                                    u"отсюда же. Можно перетащить прямо из файлового менеджера."_s));

    auto* toolbar = new QWidget;
    auto* tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(8);
    auto* uploadButton = new ZuvexButton(ZuvexButton::Kind::primary, u"Загрузить"_s);
    uploadButton->setObjectName(u"uploadButton"_s);
    uploadButton->setSymbol(symbolGlyph(u"square.and.arrow.up"));
    connect(uploadButton, &QPushButton::clicked, this, &FilesSection::pickAndUpload);
    tools->addWidget(uploadButton);
    auto* folderButton = new ZuvexButton(ZuvexButton::Kind::bordered, u"Папка"_s);
    folderButton->setObjectName(u"folderButton"_s);
    folderButton->setSymbol(symbolGlyph(u"folder.badge.plus"));
    connect(folderButton, &QPushButton::clicked, this, &FilesSection::askFolder);
    tools->addWidget(folderButton);
    tools->addStretch();
    body->addWidget(toolbar);

    m_progressRow = new QWidget;
    m_progressRow->setObjectName(u"uploadProgress"_s);
    auto* progress = new QHBoxLayout(m_progressRow);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(10);
    m_progressName = new KitLabel(QString(), Theme::font(Theme::captionSize), KitLabel::Ink::secondary);
    m_progressName->setObjectName(u"uploadName"_s);
    m_progressName->setMaxLines(1);
    progress->addWidget(m_progressName, 1);
    m_progress = new QProgressBar;
    m_progress->setObjectName(u"uploadBar"_s);
    // A thousand steps, to match the factor refresh() applies to the upload's fraction.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(220, 6);
    progress->addWidget(m_progress);
    body->addWidget(m_progressRow);

    m_crumbs = new QWidget;
    m_crumbs->setObjectName(u"breadcrumb"_s);
    m_crumbsLayout = new QHBoxLayout(m_crumbs);
    m_crumbsLayout->setContentsMargins(0, 0, 0, 0);
    m_crumbsLayout->setSpacing(4);
    body->addWidget(m_crumbs);

    // Pages are added in the order of the Page enum: busy, failure, rows, empty. A page put in
    // between has to be added in both places.
    m_listing = new QStackedWidget;
    m_listing->setObjectName(u"listing"_s);
    auto* busyHolder = new QWidget;
    auto* busyLayout = new QHBoxLayout(busyHolder);
    busyLayout->setContentsMargins(0, 8, 0, 8);
    busyLayout->addWidget(new BusySpinner, 0, Qt::AlignLeft);
    m_listing->addWidget(busyHolder);
    m_failureLine = new KitLabel(QString(), Theme::font(Theme::calloutSize));
    m_failureLine->setObjectName(u"filesFailure"_s);
    m_failureLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_listing->addWidget(m_failureLine);
    m_rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(6);
    m_listing->addWidget(m_rows);
    m_listing->addWidget(new EmptyBox);
    body->addWidget(m_listing);

    // Made outside the layout so that it can lie over the other widgets.
    m_overlay = new DropOverlay(this);
    connect(m_state, &FilesState::changed, this, &FilesSection::refresh);
    connect(m_state, &FilesState::reading, this, &FilesSection::showReading);
    connect(m_state, &FilesState::quickLook, this, &FilesSection::showCopy);
    connect(m_state, &FilesState::downloaded, this, &FilesSection::saveDownload);
    // Draws the state's starting values at once, as no change has been signalled yet.
    refresh();
    onFirstShow(this, [this] { reload(); });
}

void FilesSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Follows the section's size with a margin of 12 on each side: a section 600 wide gives an
    // overlay 576 wide.
    m_overlay->setGeometry(rect().adjusted(12, 12, -12, -12));
}

// Brings the widgets in line with the state and may be called at any time. It also runs when a
// drag enters or leaves, so the costly parts are guarded by comparisons and the rows keep their
// widgets when nothing in them changed.
void FilesSection::refresh()
{
    const FilesState& s = *m_state;
    // Before the first build the remembered path holds nothing, which differs even from the root's
    // empty path, so the first call gets through.
    if (m_crumbsPath != s.path())
        rebuildCrumbs();
    // The opening mark is compared too, because a row's spinner depends on it while the entries
    // stay the same.
    if (m_rowsEntries != s.entries() || m_rowsOpening != s.opening())
        rebuildRows();
    // The order is the priority: loading hides a failure, and a failure hides entries that are
    // still held. The empty page is left for a listing that is neither loading nor failed.
    const int page = s.loading()               ? busyPage
                     : s.failure()             ? failurePage
                     : !s.entries().isEmpty() ? rowsPage
                                               : emptyPage;
    showStatePage(m_listing, page);
    m_failureLine->setText(s.failure().value_or(QString()));
    m_failureLine->setStateInk(KitLabel::Ink::danger);
    m_progressRow->setVisible(s.uploading().has_value());
    if (const std::optional<FilesState::Upload>& upload = s.uploading()) {
        m_progressName->setText(u"Загружается «"_s + upload->name + u"»"_s);
        // A fraction of 0.4567 gives 456. QProgressBar ignores values outside its range, so the
        // fraction has to stay within 0 and 1.
        m_progress->setValue(int(upload->fraction * 1000));
    }
    // The cast holds because the constructor puts a DropOverlay there; that class is local to this
    // file, and setText() is its own method.
    static_cast<DropOverlay*>(m_overlay)->setText(FilesLogic::dropText(s.path()));
    m_overlay->setVisible(m_dropping);
    // Raised on each pass, so that widgets made since the last one do not cover it.
    if (m_dropping)
        m_overlay->raise();
}

void FilesSection::rebuildCrumbs()
{
    // The path is noted before building, so the next refresh() finds it equal and leaves the
    // crumbs alone.
    m_crumbsPath = m_state->path();
    clearRows(m_crumbsLayout);
    const QList<FilesLogic::Crumb> crumbs = FilesLogic::breadcrumb(*m_crumbsPath);
    for (qsizetype i = 0; i < crumbs.size(); ++i) {
        // Chevrons stand between crumbs only: three crumbs get two.
        if (i > 0) {
            auto* chevron = new KitLabel(symbolGlyph(u"chevron.right"), symbolFont(Theme::caption2Size),
                                         KitLabel::Ink::tertiary);
            chevron->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            m_crumbsLayout->addWidget(chevron);
        }
        auto* crumb = new Crumb(crumbs.at(i), m_crumbs);
        // Copied for the lambda, since the list of crumbs ends with this function.
        const QString target = crumbs.at(i).target;
        connect(crumb, &QAbstractButton::clicked, this, [this, target] { go(target); });
        m_crumbsLayout->addWidget(crumb);
    }
    m_crumbsLayout->addStretch();
    // At the root the breadcrumb list is empty, and the row is hidden so that it takes no space.
    m_crumbs->setVisible(!crumbs.isEmpty());
}

// Rebuilds the rows from copies of the state's entries and opening mark. Those copies are also
// what refresh() compares with, so they must be renewed together with the widgets.
void FilesSection::rebuildRows()
{
    m_rowsEntries = m_state->entries();
    m_rowsOpening = m_state->opening();
    clearRows(m_rowsLayout);
    QStringList skipped;
    for (const InboxEntry& entry : std::as_const(*m_rowsEntries)) {
        // A name this computer cannot take as a file name skips its entry alone; the rest shows.
        if (!FilesLogic::localName(entry.name)) {
            skipped.append(u'«' + entry.name + u'»');
            continue;
        }
        auto* trailing = new QWidget;
        auto* controls = new QHBoxLayout(trailing);
        controls->setContentsMargins(0, 0, 0, 0);
        controls->setSpacing(2);
        // The spinner goes to the entry whose path the state reports as being opened; the other
        // rows show none.
        if (m_rowsOpening == entry.path) {
            auto* busy = new BusySpinner;
            busy->setObjectName(u"openingIndicator"_s);
            controls->addWidget(busy, 0, Qt::AlignVCenter);
        }
        if (!entry.isDir) {
            // The lambda writes this->download because the local button of the same name hides the
            // method; the remove button below needs the same. Each lambda has its own copy of the
            // entry, so it does not depend on the list.
            auto* download = new IconButton(u"arrow.down.circle"_s, u"Скачать"_s, std::nullopt,
                                            [this, entry] { this->download(entry); });
            download->setObjectName(u"downloadButton"_s);
            controls->addWidget(download);
        }
        auto* remove = new IconButton(u"trash"_s, u"Удалить"_s, std::nullopt, [this, entry] { this->remove(entry); });
        remove->setObjectName(u"deleteButton"_s);
        controls->addWidget(remove);
        auto* row = new RowItem(symbolGlyph(fileSymbol(entry)), entry.name, FilesLogic::subtitle(entry), std::nullopt,
                                [this, entry] { open(entry); }, symbolGlyph(u"chevron.right"), trailing);
        row->setObjectName(u"entryRow"_s);
        row->setAccessibleName(entry.name);
        m_rowsLayout->addWidget(row);
    }
    // If all entries were skipped, this note is the whole page: refresh() goes by the state's
    // entries, which are not empty, and so does not show the empty box.
    if (!skipped.isEmpty()) {
        auto* note = new KitLabel(u"Не показано: "_s + skipped.join(u", "_s)
                                      + u" — с таким именем файл здесь не открыть."_s,
                                  Theme::font(Theme::captionSize), KitLabel::Ink::tertiary);
        note->setObjectName(u"skippedEntries"_s);
        note->setMaxLines(3);
        m_rowsLayout->addWidget(note);
    }
}

void FilesSection::setDropping(bool dropping)
{
    // Without a change there is nothing to redraw, so repeated calls with the same value cost no
    // refresh.
    if (m_dropping == dropping)
        return;
    m_dropping = dropping;
    refresh();
}

void FilesSection::reload()
{
    // As with the other actions here, the coroutine runs on after its Task is dropped; the outcome
    // comes back through the state's signals, not as a return value.
    QCoro::Task<void> task = m_state->reload();
    Q_UNUSED(task);
}

void FilesSection::open(const InboxEntry& entry)
{
    QCoro::Task<void> task = m_state->open(entry);
    Q_UNUSED(task);
}

void FilesSection::go(const QString& target)
{
    QCoro::Task<void> task = m_state->go(target);
    Q_UNUSED(task);
}

void FilesSection::showReading(const QString& name, const QString& text)
{
    auto* sheet = new TextPreviewSheet(TextPreview{name, text}, this);
    sheet->open();
}

void FilesSection::showCopy(const QString& copy, const QString& name)
{
    // The preview deletes itself when closed, so the pointer is not stored; open() returns at
    // once.
    auto* preview = new FilePreview(copy, name, this);
    preview->open();
}

void FilesSection::download(const InboxEntry& entry)
{
    QCoro::Task<void> task = m_state->download(entry);
    Q_UNUSED(task);
}

// The bytes have already arrived when the user is asked for a place. The connection holds them
// while the dialog lives, and cancelling emits no fileSelected, so nothing is passed on to be
// written.
void FilesSection::saveDownload(const InboxEntry& entry, const QByteArray& bytes)
{
    QFileDialog* dialog =
        fileDialog(this, u"Сохранить файл"_s, u"downloadDialog"_s, QFileDialog::AcceptSave, QFileDialog::AnyFile);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    // The console's name is cut to its last part, so "docs/a.txt" suggests "a.txt" in the
    // downloads folder; a name that cannot be used leaves the field empty.
    dialog->selectFile(FilesLogic::localName(entry.name).value_or(QString()));
    connect(dialog, &QFileDialog::fileSelected, this,
            [this, bytes](const QString& target) { m_state->saveDownload(target, bytes); });
    dialog->open();
}

void FilesSection::remove(const InboxEntry& entry)
{
    QCoro::Task<void> task = m_state->remove(entry);
    Q_UNUSED(task);
}

void FilesSection::askFolder()
{
    // Cleared first, as the prompt takes its starting text from it; a name typed earlier does not
    // come back.
    m_newFolder.clear();
    auto* prompt = new NamePrompt(u"Новая папка"_s, m_newFolder, u"Создать"_s, QString(), this);
    connect(prompt->field(), &QLineEdit::textChanged, this, [this](const QString& text) { m_newFolder = text; });
    connect(prompt, &NamePrompt::submitted, this, &FilesSection::createFolder);
    prompt->open();
}

void FilesSection::createFolder(const QString& typed)
{
    // Noted here as well, so the field holds the submitted name even when no prompt has tracked
    // the typing.
    m_newFolder = typed;
    QCoro::Task<void> task = m_state->createFolder(typed);
    Q_UNUSED(task);
}

void FilesSection::pickAndUpload()
{
    QFileDialog* dialog = fileDialog(this, u"Загрузить файлы"_s, u"uploadDialog"_s, QFileDialog::AcceptOpen,
                                     QFileDialog::ExistingFiles);
    // The dialog's signal goes straight to upload(), so picked files take the same way as dropped
    // ones.
    connect(dialog, &QFileDialog::filesSelected, this, &FilesSection::upload);
    dialog->open();
}

void FilesSection::upload(const QStringList& localPaths)
{
    // An empty choice starts no upload.
    if (localPaths.isEmpty())
        return;
    QCoro::Task<void> task = m_state->upload(localPaths);
    Q_UNUSED(task);
}

void FilesSection::dragEnterEvent(QDragEnterEvent* event)
{
    // Returning without accepting refuses the drag, and the overlay stays hidden. One local file
    // among other links is enough to accept it.
    if (localFiles(event->mimeData()).isEmpty())
        return;
    event->acceptProposedAction();
    setDropping(true);
}

void FilesSection::dragMoveEvent(QDragMoveEvent* event)
{
    // Moves are judged by the same test as the entry, so the two answers agree for one drag.
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void FilesSection::dragLeaveEvent(QDragLeaveEvent*)
{
    setDropping(false);
}

void FilesSection::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the overlay must be taken down here, and before the
    // early return, so that it also goes when there is nothing to upload.
    setDropping(false);
    const QStringList files = localFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    upload(files);
}

} // namespace zuvex
