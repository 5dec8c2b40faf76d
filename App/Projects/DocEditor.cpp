#include "App/Projects/DocEditor.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/MarkdownView.h"
#include "App/Kit/Segmented.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Cabinet/ProjectDocsAPI.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Relay/RelayError.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

//! Rounded panel behind the editor and the preview.
class Panel final : public QWidget
{
public:
    Panel(double fill, bool border, QWidget* parent = nullptr) : QWidget(parent), m_fill(fill), m_border(border) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Tokens t = Theme::tokens();
        painter.setPen(m_border ? QPen(withOpacity(t.primary, 0.13), 1) : QPen(Qt::NoPen));
        painter.setBrush(withOpacity(t.primary, 0.07 * m_fill));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    double m_fill;
    bool m_border;
};

} // namespace

ProjectDoc DocEditor::memoryDoc()
{
    return ProjectDoc{u"CLAUDE.md"_s, u"CLAUDE.md"_s, 0, 0, QString()};
}

DocEditor::DocEditor(RelayStore* store, Workspace* workspace, RelayProject project, ProjectDoc doc, QWidget* parent)
    : QDialog(parent), m_store(store), m_workspace(workspace), m_project(std::move(project)), m_doc(std::move(doc))
{
    setObjectName(u"docEditor"_s);
    setWindowTitle(isMemory() ? u"Память проекта"_s : m_doc.name);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(760, 600);
    resize(860, 720);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new KitLabel(isMemory() ? u"Память проекта"_s : m_doc.name,
                                   Theme::font(Theme::bodySize, QFont::DemiBold)));
    header->addStretch();
    m_mode = new Segmented({{false, u"Просмотр"_s}, {true, u"Правка"_s}}, false);
    m_mode->setObjectName(u"docMode"_s);
    m_mode->setSelection(false);
    connect(m_mode, &Segmented::selectionChanged, this, [this](const QVariant& v) { setEditing(v.toBool()); });
    header->addWidget(m_mode);
    auto* close = new ZuvexButton(ZuvexButton::Kind::bordered, u"Закрыть"_s);
    close->setObjectName(u"closeButton"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    header->addWidget(close);
    layout->addLayout(header);

    if (isMemory()) {
        auto* strip = new QHBoxLayout;
        strip->setSpacing(10);
        m_reviewButton = new ZuvexButton(ZuvexButton::Kind::bordered, u"Пересмотреть инструкции"_s);
        m_reviewButton->setObjectName(u"reviewButton"_s);
        connect(m_reviewButton, &QPushButton::clicked, this, &DocEditor::review);
        strip->addWidget(m_reviewButton, 0, Qt::AlignVCenter);
        strip->addWidget(new KitLabel(u"Агент пройдёт по всем инструкциям проекта — этой записи, вложенным CLAUDE.md, "
                                      u"описаниям агентов, команд и навыков, — разберёт, что устарело и чего не "
                                      u"хватает, и предложит правки."_s,
                                      Theme::font(Theme::captionSize), KitLabel::Ink::secondary),
                         1);
        layout->addLayout(strip);
    }

    auto* path = new KitLabel(m_doc.rel, Theme::monospace(Theme::captionSize), KitLabel::Ink::tertiary);
    path->setObjectName(u"docPath"_s);
    layout->addWidget(path);

    m_body = new QStackedWidget;
    m_busy = new QProgressBar;
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setMaximumWidth(120);
    auto* busyPage = new QWidget;
    auto* busyLayout = new QVBoxLayout(busyPage);
    busyLayout->addWidget(m_busy, 0, Qt::AlignCenter);
    m_body->addWidget(busyPage);

    auto* editPanel = new Panel(1, false);
    auto* editLayout = new QVBoxLayout(editPanel);
    editLayout->setContentsMargins(8, 8, 8, 8);
    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(u"docText"_s);
    m_editor->setFont(Theme::monospace(Theme::calloutSize));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setBackgroundVisible(false);
    m_editor->setAccessibleName(isMemory() ? u"Память проекта"_s : m_doc.name);
    editLayout->addWidget(m_editor);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        m_text = m_editor->toPlainText();
        refresh();
    });
    m_body->addWidget(editPanel);

    auto* previewPanel = new Panel(0.5, true);
    auto* previewLayout = new QVBoxLayout(previewPanel);
    previewLayout->setContentsMargins(1, 1, 1, 1);
    m_preview = new MarkdownDocument(QString());
    m_preview->setObjectName(u"docPreview"_s);
    // Links of the navigator open only for http and https.
    m_preview->view()->setWebLinksOnly(true);
    m_preview->setFrameShape(QFrame::NoFrame);
    m_preview->viewport()->setAutoFillBackground(false);
    previewLayout->addWidget(m_preview);
    m_body->addWidget(previewPanel);
    layout->addWidget(m_body, 1);

    if (isMemory())
        layout->addWidget(new KitLabel(u"Это CLAUDE.md проекта — то, что агент читает перед каждой работой: устройство, "
                                       u"договорённости, правила."_s,
                                       Theme::font(Theme::captionSize), KitLabel::Ink::secondary));

    m_failureLine = new KitLabel(QString(), Theme::font(Theme::captionSize));
    m_failureLine->setObjectName(u"docFailure"_s);
    layout->addWidget(m_failureLine);

    auto* bottom = new QHBoxLayout;
    m_saveButton = new ZuvexButton(ZuvexButton::Kind::primary, u"Сохранить"_s);
    m_saveButton->setObjectName(u"saveButton"_s);
    connect(m_saveButton, &QPushButton::clicked, this, &DocEditor::save);
    bottom->addWidget(m_saveButton);
    m_dirtyNote = new KitLabel(u"есть несохранённые правки"_s, Theme::font(Theme::captionSize), KitLabel::Ink::secondary);
    m_dirtyNote->setObjectName(u"dirtyNote"_s);
    bottom->addWidget(m_dirtyNote);
    bottom->addStretch();
    layout->addLayout(bottom);

    auto* saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, [this] {
        if (canSave())
            save();
    });
    refresh();
}

void DocEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        QCoro::Task<void> task = runLoad(this);
        Q_UNUSED(task);
    }
}

void DocEditor::setEditing(bool editing)
{
    m_editing = editing;
    if (!editing)
        m_preview->view()->setText(m_text);
    refresh();
}

void DocEditor::setLoading(bool loading)
{
    m_loading = loading;
    refresh();
}

void DocEditor::setFailure(std::optional<QString> failure)
{
    m_failure = std::move(failure);
    refresh();
}

void DocEditor::setReviewing(bool reviewing)
{
    m_reviewing = reviewing;
    refresh();
}

void DocEditor::setText(const QString& text)
{
    m_text = text;
    const QSignalBlocker quiet(m_editor);
    m_editor->setPlainText(text);
    m_preview->view()->setText(text);
}

void DocEditor::refresh()
{
    m_mode->setSelection(m_editing);
    m_body->setCurrentIndex(m_loading ? 0 : m_editing ? 1 : 2);
    m_failureLine->setText(m_failure.value_or(QString()));
    m_failureLine->setStateInk(KitLabel::Ink::danger);
    m_failureLine->setVisible(m_failure.has_value());
    m_saveButton->setEnabled(canSave());
    m_dirtyNote->setVisible(m_text != m_saved);
    if (m_reviewButton) {
        m_reviewButton->setText(m_reviewing ? u"Завожу разбор…"_s : u"Пересмотреть инструкции"_s);
        m_reviewButton->setEnabled(!m_reviewing);
    }
}

QCoro::Task<void> DocEditor::runLoad(QPointer<DocEditor> self)
{
    self->setLoading(true);
    const std::shared_ptr<RelayAPI> api = self->m_store ? self->m_store->api() : nullptr;
    QString value;
    if (api) {
        const QString projectId = self->m_project.id;
        const bool memory = self->isMemory();
        const QString rel = self->m_doc.rel;
        try {
            auto call = memory ? ProjectDocsAPI::memory(*api, projectId) : ProjectDocsAPI::doc(*api, projectId, rel);
            value = co_await call;
        } catch (...) {
            const QString text = RelayError::failureText(std::current_exception());
            if (self) {
                self->setFailure(text);
                self->setLoading(false);
            }
            co_return;
        }
        if (!self)
            co_return;
    }
    self->setText(value);
    self->m_saved = value;
    self->m_loaded = true;
    if (value.isEmpty())
        self->m_editing = true;
    self->setLoading(false);
}

void DocEditor::save()
{
    // Never over a document that was not read: what stands in the editor is not the document.
    if (!m_loaded)
        return;
    QCoro::Task<void> task = runSave(this);
    Q_UNUSED(task);
}

QCoro::Task<void> DocEditor::runSave(QPointer<DocEditor> self)
{
    self->setFailure(std::nullopt);
    const std::shared_ptr<RelayAPI> api = self->m_store ? self->m_store->api() : nullptr;
    if (!api) {
        self->close();
        co_return;
    }
    const QString projectId = self->m_project.id;
    const QString rel = self->m_doc.rel;
    const QString text = self->m_text;
    try {
        auto call = self->isMemory() ? ProjectDocsAPI::saveMemory(*api, projectId, text)
                                     : ProjectDocsAPI::saveDoc(*api, projectId, rel, text);
        co_await call;
    } catch (...) {
        const QString failure = RelayError::failureText(std::current_exception());
        if (self)
            self->setFailure(failure);
        co_return;
    }
    if (self)
        self->close();
}

void DocEditor::review()
{
    if (!isMemory() || m_reviewing)
        return;
    QCoro::Task<void> task = runReview(this);
    Q_UNUSED(task);
}

QCoro::Task<void> DocEditor::runReview(QPointer<DocEditor> self)
{
    self->setReviewing(true);
    const std::shared_ptr<RelayAPI> api = self->m_store ? self->m_store->api() : nullptr;
    if (!api) {
        self->setReviewing(false);
        co_return;
    }
    const QString projectId = self->m_project.id;
    const QPointer<Workspace> workspace = self->m_workspace;
    RelaySession chat;
    try {
        auto call = ProjectDocsAPI::reviewMemory(*api, projectId);
        chat = co_await call;
    } catch (...) {
        const QString failure = RelayError::failureText(std::current_exception());
        if (self) {
            self->setFailure(failure);
            self->setReviewing(false);
        }
        co_return;
    }
    // The editor closes before the chat comes forward.
    if (self)
        self->close();
    if (workspace) {
        auto open = workspace->openSession(chat.id, chat.title);
        co_await open;
    }
    if (self)
        self->setReviewing(false);
}

} // namespace zuvex
