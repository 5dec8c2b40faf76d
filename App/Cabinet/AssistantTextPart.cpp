#include "App/Cabinet/AssistantTextPart.h"

#include "App/Cabinet/SectionParts.h"
#include "App/Cabinet/StatePages.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/MarkdownView.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Segmented.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "ZuvexCore/Cabinet/AssistantAPI.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Relay/RelayError.h"
#include "ZuvexCore/Support/UnicodeText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

enum Page { busyPage, editorPage, viewPage, emptyPage };

//! The rounded panel behind the editor (full faint fill) and the rendered text (half of it).
class Panel final : public QWidget
{
public:
    Panel(double fill, QWidget* parent = nullptr) : QWidget(parent), m_fill(fill) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Tokens t = Theme::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.line, 1));
        p.setBrush(withOpacity(t.faint, m_fill));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    double m_fill;
};

} // namespace

AssistantTextPart::AssistantTextPart(RelayStore* store, QString part, QString hint, QWidget* parent)
    : QWidget(parent), m_store(store), m_part(std::move(part))
{
    setObjectName(u"assistantText"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new SectionBody(this);
    layout->addWidget(body);

    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(12);
    headerRow->addWidget(new SectionLead(hint), 1, Qt::AlignTop);
    headerRow->addSpacing(8);
    m_mode = new Segmented({{false, u"Просмотр"_s}, {true, u"Правка"_s}}, false);
    m_mode->setObjectName(u"textMode"_s);
    connect(m_mode, &Segmented::selectionChanged, this, [this](const QVariant& v) { setEditing(v.toBool()); });
    headerRow->addWidget(m_mode, 0, Qt::AlignTop);
    body->addWidget(header);

    m_body = new QStackedWidget;
    auto* busyHolder = new QWidget;
    auto* busyLayout = new QHBoxLayout(busyHolder);
    busyLayout->setContentsMargins(0, 8, 0, 8);
    busyLayout->addWidget(new BusySpinner, 0, Qt::AlignLeft);
    m_body->addWidget(busyHolder);

    auto* editPanel = new Panel(1);
    auto* editLayout = new QVBoxLayout(editPanel);
    editLayout->setContentsMargins(8, 8, 8, 8);
    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(u"textEditor"_s);
    m_editor->setFont(Theme::monospace(Theme::calloutSize));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setMinimumHeight(320);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        m_text = m_editor->toPlainText();
        refresh();
    });
    editLayout->addWidget(m_editor);
    m_body->addWidget(editPanel);

    auto* viewPanel = new Panel(0.5);
    auto* viewLayout = new QVBoxLayout(viewPanel);
    viewLayout->setContentsMargins(16, 16, 16, 16);
    m_view = new MarkdownView(QString(), 14.5, true);
    m_view->setObjectName(u"textView"_s);
    viewLayout->addWidget(m_view);
    m_body->addWidget(viewPanel);

    m_emptyLine = new KitLabel(u"Пока пусто. Нажмите «Правка» и запишите — помощница прочитает это перед работой."_s,
                               Theme::font(Theme::calloutSize), KitLabel::Ink::secondary);
    m_emptyLine->setObjectName(u"emptyText"_s);
    m_emptyLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_body->addWidget(m_emptyLine);
    body->addWidget(m_body);

    m_saveBar = new QWidget;
    auto* bar = new QHBoxLayout(m_saveBar);
    bar->setContentsMargins(0, 0, 0, 0);
    m_saveButton = new ZuvexButton(ZuvexButton::Kind::primary, u"Сохранить"_s);
    m_saveButton->setObjectName(u"saveButton"_s);
    connect(m_saveButton, &QPushButton::clicked, this, &AssistantTextPart::save);
    bar->addWidget(m_saveButton);
    m_savedNote = new KitLabel(u"Сохранено"_s, Theme::font(Theme::captionSize), KitLabel::Ink::secondary);
    m_savedNote->setObjectName(u"savedNote"_s);
    bar->addWidget(m_savedNote);
    m_failureNote = new KitLabel(QString(), Theme::font(Theme::captionSize));
    m_failureNote->setObjectName(u"failureNote"_s);
    bar->addWidget(m_failureNote, 1);
    bar->addStretch();
    body->addWidget(m_saveBar);
    refresh();
    onFirstShow(this, [this] {
        QCoro::Task<void> task = runLoad(this);
        Q_UNUSED(task);
    });
}

void AssistantTextPart::setEditing(bool editing)
{
    m_editing = editing;
    refresh();
}

void AssistantTextPart::setShownText(const QString& text)
{
    m_text = text;
    const QSignalBlocker quiet(m_editor);
    m_editor->setPlainText(text);
}

void AssistantTextPart::refresh()
{
    m_mode->setSelection(m_editing);
    const int page = m_loading ? busyPage : m_editing ? editorPage : !m_text.isEmpty() ? viewPage : emptyPage;
    if (page == viewPage && m_view->text() != m_text)
        m_view->setText(m_text);
    showStatePage(m_body, page);
    m_saveBar->setVisible(!m_loading);
    m_saveButton->setEnabled(canSave());
    m_savedNote->setVisible(m_saved);
    // A failed read stays on the bar until a read succeeds: it is why nothing can be saved.
    const std::optional<QString> problem = m_failure ? m_failure : m_loadFailure;
    m_failureNote->setText(problem.value_or(QString()));
    m_failureNote->setStateInk(KitLabel::Ink::danger);
    m_failureNote->setVisible(problem.has_value());
}

QCoro::Task<void> AssistantTextPart::runLoad(QPointer<AssistantTextPart> self)
{
    self->m_loading = true;
    self->refresh();
    const std::shared_ptr<RelayAPI> api = self->m_store ? self->m_store->api() : nullptr;
    QString value;
    std::optional<QString> failed;
    if (api) {
        try {
            auto call = AssistantAPI::assistantText(*api, self->m_part);
            value = co_await call;
        } catch (...) {
            failed = RelayError::failureText(std::current_exception());
        }
        if (!self)
            co_return;
    }
    self->setShownText(value);
    self->m_stored = value;
    self->m_loaded = !failed;
    self->m_loadFailure = failed ? std::optional(u"Текст не загрузился: "_s + unicode::sentence(*failed)
                                                 + u" Сохранение отключено, чтобы не затереть настоящий текст."_s)
                                 : std::nullopt;
    self->m_editing = value.isEmpty() && !failed;
    self->m_loading = false;
    self->refresh();
}

void AssistantTextPart::save()
{
    if (!canSave())
        return;
    QCoro::Task<void> task = runSave(this);
    Q_UNUSED(task);
}

QCoro::Task<void> AssistantTextPart::runSave(QPointer<AssistantTextPart> self)
{
    self->m_saved = false;
    self->m_failure.reset();
    self->refresh();
    const std::shared_ptr<RelayAPI> api = self->m_store ? self->m_store->api() : nullptr;
    if (!api)
        co_return;
    const QString text = self->m_text;
    try {
        auto call = AssistantAPI::saveAssistantText(*api, self->m_part, text);
        co_await call;
    } catch (...) {
        const QString failure = RelayError::failureText(std::current_exception());
        if (self) {
            self->m_failure = failure;
            self->refresh();
        }
        co_return;
    }
    if (!self)
        co_return;
    self->m_stored = text;
    self->m_saved = true;
    self->refresh();
}

} // namespace zuvex
