#include "App/Cabinet/SearchSection.h"

#include "App/Cabinet/SectionParts.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/SymbolButton.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Cabinet/GalleryAPI.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Relay/RelayError.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

//! The field's rounded backdrop in the primary colour at 0.07.
class FieldPanel final : public QWidget
{
public:
    explicit FieldPanel(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(shape, withOpacity(Theme::tokens().primary, 0.07));
    }
};

} // namespace

SearchSection::SearchSection(RelayStore* store, OpenAction onOpen, Clock* clock, QWidget* parent)
    : QWidget(parent), m_store(store), m_onOpen(std::move(onOpen)), m_debounce(0.4, clock), m_field(new QLineEdit),
      m_spinner(new BusySpinner),
      m_failureText(new KitLabel(QString(), Theme::font(Theme::calloutSize))),
      m_nothing(new KitLabel(u"Ничего не нашлось."_s, Theme::font(Theme::calloutSize), KitLabel::Ink::secondary)),
      m_openFailureText(new KitLabel(QString(), Theme::font(Theme::calloutSize))),
      m_list(new QWidget), m_rows(new QVBoxLayout(m_list))
{
    setObjectName(u"searchSection"_s);
    m_field->setObjectName(u"searchField"_s);
    m_field->setPlaceholderText(u"что искать"_s);
    m_field->setFrame(false);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setFont(Theme::font(Theme::bodySize));
    m_field->setAccessibleName(u"Поиск по разговорам"_s);
    // Plain style: the field draws no box of its own on the panel.
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(palette);
    m_spinner->setObjectName(u"searchSpinner"_s);
    m_failureText->setObjectName(u"searchFailure"_s);
    m_nothing->setObjectName(u"searchNothing"_s);
    m_openFailureText->setObjectName(u"searchOpenFailure"_s);
    m_list->setObjectName(u"searchHits"_s);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(14);

    auto* panel = new FieldPanel;
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(10, 10, 10, 10);
    panelLayout->addWidget(m_field);

    auto* body = new SectionBody(this);
    body->addWidget(new SectionLead(u"Ищет по текстам всех разговоров во всех проектах."_s));
    for (QWidget* piece : {static_cast<QWidget*>(panel), static_cast<QWidget*>(m_spinner),
                           static_cast<QWidget*>(m_failureText), static_cast<QWidget*>(m_nothing),
                           static_cast<QWidget*>(m_openFailureText), m_list})
        body->addWidget(piece);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);

    connect(m_field, &QLineEdit::textChanged, this, [this] {
        QPointer<SearchSection> self(this);
        m_debounce.schedule([self] {
            if (self) {
                auto task = self->search();
                Q_UNUSED(task);
            }
        });
        // "Ничего не нашлось." follows the typed text at once.
        sync();
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        auto task = search();
        Q_UNUSED(task);
    });
    sync();
}

QCoro::Task<void> SearchSection::search()
{
    QPointer<SearchSection> self(this);
    const std::optional<SearchRuns::Request> request = m_runs.begin(m_field->text());
    sync();
    if (!request)
        co_return;
    const std::shared_ptr<RelayAPI> api = m_store ? m_store->api() : nullptr;
    if (!api) {
        m_runs.finish(request->number, {});
        sync();
        co_return;
    }
    std::optional<QList<SearchHit>> hits;
    std::optional<QString> failure;
    try {
        auto call = GalleryAPI::search(*api, request->text);
        hits = co_await call;
    } catch (...) {
        failure = RelayError::failureText(std::current_exception());
    }
    if (!self)
        co_return;
    const bool current = hits ? m_runs.finish(request->number, std::move(*hits))
                              : m_runs.fail(request->number, failure.value_or(QString()));
    if (current)
        sync();
}

QCoro::Task<void> SearchSection::runOpen(QPointer<SearchSection> self, OpenAction action, SearchHit hit)
{
    auto open = action(std::move(hit));
    const ChatOpening outcome = co_await open;
    if (!self)
        co_return;
    self->m_openFailure = outcome.next(self->m_openFailure);
    self->sync();
}

void SearchSection::sync()
{
    const SearchRuns::Shown shown = m_runs.shown(m_field->text());
    m_spinner->setVisible(shown == SearchRuns::Shown::spinner);
    showFailure(m_failureText, shown == SearchRuns::Shown::failure ? m_runs.failure() : std::nullopt);
    m_nothing->setVisible(shown == SearchRuns::Shown::nothingFound);
    showFailure(m_openFailureText, m_openFailure);
    const bool listed = shown == SearchRuns::Shown::hits && !m_runs.hits().isEmpty();
    m_list->setVisible(listed);
    // Rows are made anew only for other hits, not on every keystroke.
    if (m_shownHits == m_runs.hits())
        return;
    m_shownHits = m_runs.hits();
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const SearchHit& hit : m_runs.hits()) {
        auto* open = new SymbolButton(symbolGlyph(u"arrow.up.right.square"), u"Открыть разговор"_s);
        open->setObjectName(u"searchOpen"_s);
        connect(open, &QAbstractButton::clicked, this, [this, hit] {
            if (!m_onOpen)
                return;
            auto task = runOpen(this, m_onOpen, hit);
            Q_UNUSED(task);
        });
        auto* row = new RowItem(std::nullopt, searchHitTitle(hit), hit.snippet, hit.project, {},
                                symbolGlyph(u"chevron.right"), open);
        row->setObjectName(u"searchRow"_s);
        m_rows->addWidget(row);
    }
}

namespace {

QCoro::Task<ChatOpening> openHit(QPointer<Workspace> workspace, QPointer<RelayStore> store, SearchHit hit)
{
    if (!workspace || !store)
        co_return ChatOpening{};
    std::optional<RelayProject> project;
    for (const RelayProject& p : store->projects())
        if (p.id == hit.project)
            project = p;
    for (const RelayProject& p : store->projects())
        if (!project && p.name == hit.project)
            project = p;
    if (!project) {
        project = RelayProject{};
        project->id = hit.project;
        project->name = hit.project;
    }
    auto task = workspace->openChat(ChatSummary{hit.chat, hit.title}, *project);
    co_await task;
    co_return workspace ? ChatOpening::of(*workspace, hit.chat) : ChatOpening{};
}

} // namespace

SearchSection::OpenAction openHitAsTab(Workspace* workspace, RelayStore* store)
{
    return [workspace = QPointer<Workspace>(workspace), store = QPointer<RelayStore>(store)](SearchHit hit) {
        return openHit(workspace, store, std::move(hit));
    };
}

} // namespace zuvex
