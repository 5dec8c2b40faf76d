#include "App/Cabinet/ActivitySection.h"

#include "App/Cabinet/SectionParts.h"
#include "App/Kit/DateText.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Cabinet/ActivityAPI.h"
#include "ZuvexCore/Live/RelayStore.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The widest span of moments a date can hold here: ±8.64e15 ms around 1970.
constexpr double maxDateSeconds = 8.64e12;

std::optional<QDateTime> dateOf(std::optional<double> seconds)
{
    // A time beyond any calendar, or not a number at all, reads as no time.
    if (!seconds || !std::isfinite(*seconds) || std::abs(*seconds) > maxDateSeconds)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*seconds * 1000)), Qt::UTC);
}

// The ring a focused row shows, laid over the row's own card.
class FocusRing final : public QWidget
{
public:
    explicit FocusRing(QWidget* row) : QWidget(row)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(Theme::tokens().accentInk, 0.8), 1.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 11, 11);
    }
};

// The whole row is the button: a click anywhere in its rectangle, or Space or Return with focus.
class ActivityRow final : public QAbstractButton
{
public:
    explicit ActivityRow(RowItem* item, QWidget* parent = nullptr) : QAbstractButton(parent), m_ring(new FocusRing(this))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        item->setParent(this);
        item->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(item);
        m_ring->raise();
    }

    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent*) override {}
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        m_ring->setGeometry(rect());
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QAbstractButton::focusInEvent(event);
        m_ring->show();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QAbstractButton::focusOutEvent(event);
        m_ring->hide();
    }

private:
    FocusRing* m_ring;
};

} // namespace

QList<ActivitySection::Item> activityItems(const JSONValue& answer)
{
    const JSONValue* list = &answer;
    if (const JSONValue* items = answer.member(u"items"_s))
        list = items;
    else if (const JSONValue* events = answer.member(u"events"_s))
        list = events;
    QList<ActivitySection::Item> out;
    const JSONValue::Array* elements = list->asArray();
    if (!elements)
        return out;
    for (const JSONValue& element : *elements) {
        std::optional<QString> id = element.stringValue(u"id"_s);
        if (!id)
            continue;
        out.append({std::move(*id), element.stringValue(u"title"_s).value_or(u"разговор"_s),
                    element.stringValue(u"project"_s).value_or(QString()),
                    dateOf(element.doubleValue(u"mtime"_s))});
    }
    return out;
}

ActivitySection::ActivitySection(RelayStore* store, Workspace* workspace, QWidget* parent)
    : QWidget(parent), m_store(store), m_workspace(workspace)
{
    setObjectName(u"activitySection"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new SectionBody(this);
    outer->addWidget(body);
    body->addWidget(new SectionLead(u"Последние разговоры по всем проектам — включая те, что вели агенты сами. "
                                    u"Нажмите, чтобы открыть вкладкой."_s));
    m_spinner = new BusySpinner;
    m_spinner->setObjectName(u"activitySpinner"_s);
    body->addWidget(m_spinner);
    m_openFailureText = new KitLabel(QString(), Theme::font(Theme::calloutSize));
    m_openFailureText->setObjectName(u"activityOpenFailure"_s);
    body->addWidget(m_openFailureText);
    m_rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    // The rows stand in the section's column, as far apart as its other pieces.
    m_rowsLayout->setSpacing(14);
    body->addWidget(m_rows);
    m_empty = new KitLabel(u"Пока тихо."_s, Theme::font(Theme::calloutSize), KitLabel::Ink::secondary);
    m_empty->setObjectName(u"activityEmpty"_s);
    body->addWidget(m_empty);
    refresh();
}

void ActivitySection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    QCoro::Task<void> task = load();
    Q_UNUSED(task);
}

QCoro::Task<void> ActivitySection::load()
{
    return runLoad(this);
}

QCoro::Task<void> ActivitySection::runLoad(QPointer<ActivitySection> self)
{
    if (!self)
        co_return;
    self->m_loading = true;
    self->refresh();
    const std::shared_ptr<RelayAPI> api = self->m_store ? self->m_store->api() : nullptr;
    if (!api) {
        self->m_loading = false;
        self->refresh();
        co_return;
    }
    std::optional<JSONValue> answer;
    try {
        auto call = ActivityAPI::activity(*api);
        answer = co_await call;
    } catch (...) {
        // No message: the rows of an earlier read stay.
    }
    if (!self)
        co_return;
    if (answer)
        self->m_items = activityItems(*answer);
    self->m_loading = false;
    self->refresh();
}

void ActivitySection::open(const Item& item)
{
    if (!m_store || !m_workspace)
        return;
    for (const RelayProject& project : m_store->projects()) {
        if (project.name != item.project && project.id != item.project)
            continue;
        // Not tied to the section: the chat opens even when the owner moves on at once.
        QCoro::Task<void> task = runOpen(this, m_workspace, item, project);
        Q_UNUSED(task);
        return;
    }
}

QCoro::Task<void> ActivitySection::runOpen(QPointer<ActivitySection> self, QPointer<Workspace> workspace, Item item,
                                           RelayProject project)
{
    auto openCall = workspace->openChat(ChatSummary{item.id, item.title}, std::move(project));
    co_await openCall;
    if (!self || !workspace)
        co_return;
    self->m_openFailure = ChatOpening::of(*workspace, item.id).next(self->m_openFailure);
    self->refresh();
}

void ActivitySection::refresh()
{
    if (m_shown != m_items) {
        while (QLayoutItem* old = m_rowsLayout->takeAt(0)) {
            if (QWidget* w = old->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete old;
        }
        for (const Item& item : std::as_const(m_items)) {
            std::optional<QString> meta;
            if (item.date)
                meta = relativeDateText(*item.date);
            auto* label = new RowItem(std::nullopt, item.title, item.project, meta, {}, symbolGlyph(u"chevron.right"));
            auto* row = new ActivityRow(label);
            row->setObjectName(u"activityRow"_s);
            row->setAccessibleName(item.title);
            connect(row, &QAbstractButton::clicked, this, [this, item] { open(item); });
            m_rowsLayout->addWidget(row);
            // Shown at once, not when the layout gets to it.
            row->show();
        }
        m_shown = m_items;
    }
    m_spinner->setVisible(m_loading);
    showFailure(m_openFailureText, m_openFailure);
    m_rows->setVisible(!m_loading && !m_items.isEmpty());
    m_empty->setVisible(!m_loading && m_items.isEmpty());
}

} // namespace zuvex
