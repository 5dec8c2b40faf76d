#include "App/Cabinet/BoardPart.h"

#include "App/Cabinet/AssistantLogic.h"
#include "App/Cabinet/IconButton.h"
#include "App/Cabinet/SectionParts.h"
#include "App/Cabinet/StatePages.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/SymbolButton.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Projects/NamePrompt.h"
#include "ZuvexCore/Cabinet/AssistantAPI.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Relay/RelayError.h"

#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

enum Page { busyPage, failurePage, boardPage };

} // namespace

BoardPart::BoardPart(RelayStore* store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"boardPart"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new SectionBody(this);
    layout->addWidget(body);
    body->addWidget(new SectionLead(
        u"Что помощница держит в голове по вашим делам. Отмеченное сделанным она перестаёт напоминать."_s));

    auto* addRow = new QWidget;
    auto* addLayout = new QHBoxLayout(addRow);
    addLayout->setContentsMargins(0, 0, 0, 0);
    m_addButton = new ZuvexButton(ZuvexButton::Kind::primary, u"Добавить дело"_s);
    m_addButton->setObjectName(u"addCardButton"_s);
    m_addButton->setSymbol(symbolGlyph(u"plus"));
    connect(m_addButton, &QPushButton::clicked, this, &BoardPart::askCard);
    addLayout->addWidget(m_addButton);
    addLayout->addStretch();
    body->addWidget(addRow);

    m_state = new QStackedWidget;
    auto* busyHolder = new QWidget;
    auto* busyLayout = new QHBoxLayout(busyHolder);
    busyLayout->setContentsMargins(0, 8, 0, 8);
    busyLayout->addWidget(new BusySpinner, 0, Qt::AlignLeft);
    m_state->addWidget(busyHolder);
    m_failureLine = new KitLabel(QString(), Theme::font(Theme::calloutSize));
    m_failureLine->setObjectName(u"boardFailure"_s);
    m_failureLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_state->addWidget(m_failureLine);
    m_board = new QWidget;
    m_boardLayout = new QVBoxLayout(m_board);
    m_boardLayout->setContentsMargins(0, 0, 0, 0);
    m_boardLayout->setSpacing(14);
    m_state->addWidget(m_board);
    body->addWidget(m_state);
    refresh();
}

void BoardPart::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        QCoro::Task<void> task = runLoad(this);
        Q_UNUSED(task);
    }
}

void BoardPart::refresh()
{
    showStatePage(m_state, m_loading ? busyPage : m_loadFailure ? failurePage : boardPage);
    m_failureLine->setText(m_loadFailure.value_or(QString()));
    m_failureLine->setCustomColor(Theme::tokens(this).danger);
    m_addButton->setEnabled(m_loading || m_loaded);
}

void BoardPart::rebuild()
{
    clearRows(m_boardLayout);
    for (const QString& bucket : BoardLogic::buckets()) {
        const QList<BoardCard> cards = BoardLogic::cardsIn(m_cards, bucket);
        if (cards.isEmpty())
            continue;
        auto* header = new KitLabel(BoardLogic::header(bucket, cards.size()), Theme::font(Theme::captionSize),
                                    KitLabel::Ink::tertiary);
        header->setObjectName(u"bucketHeader"_s);
        m_boardLayout->addWidget(header);
        for (const BoardCard& card : cards) {
            auto* actions = new QWidget;
            auto* controls = new QHBoxLayout(actions);
            controls->setContentsMargins(0, 0, 0, 0);
            controls->setSpacing(6);
            auto* done = new IconButton(card.done ? u"arrow.uturn.backward"_s : u"checkmark"_s,
                                        card.done ? u"Вернуть в работу"_s : u"Отметить сделанным"_s, std::nullopt,
                                        [this, card] { toggleDone(card); });
            done->setObjectName(u"doneButton"_s);
            controls->addWidget(done);
            auto* bucketMenu = new SymbolButton(symbolGlyph(u"tray.and.arrow.down"), u"Переложить в другую корзину"_s, 28);
            bucketMenu->setObjectName(u"bucketButton"_s);
            auto* menu = new QMenu(bucketMenu);
            menu->setObjectName(u"bucketMenu"_s);
            for (const QString& key : BoardLogic::buckets())
                menu->addAction(BoardCard::bucketTitle(key), this, [this, card, key] { move(card, key); });
            connect(bucketMenu, &QAbstractButton::clicked, menu,
                    [bucketMenu, menu] { menu->popup(bucketMenu->mapToGlobal(QPoint(0, bucketMenu->height()))); });
            controls->addWidget(bucketMenu);
            auto* trash = new IconButton(u"trash"_s, u"Удалить"_s, IconButton::Role::destructive,
                                         [this, card] { remove(card); });
            trash->setObjectName(u"removeButton"_s);
            controls->addWidget(trash);
            auto* row = new RowItem(std::nullopt, card.text, card.note, card.ts, {}, QString(), actions);
            row->setObjectName(u"cardRow"_s);
            if (card.done) {
                auto* dim = new QGraphicsOpacityEffect(row);
                dim->setOpacity(0.5);
                row->setGraphicsEffect(dim);
            }
            m_boardLayout->addWidget(row);
        }
    }
}

QCoro::Task<void> BoardPart::runLoad(QPointer<BoardPart> self)
{
    self->m_loading = true;
    self->refresh();
    const std::shared_ptr<RelayAPI> api = self->m_store ? self->m_store->api() : nullptr;
    QList<BoardCard> cards;
    std::optional<QString> failed;
    if (api) {
        try {
            auto call = AssistantAPI::board(*api);
            cards = co_await call;
        } catch (...) {
            failed = RelayError::failureText(std::current_exception());
        }
        if (!self)
            co_return;
    }
    self->m_cards = failed ? QList<BoardCard>() : std::move(cards);
    self->m_loaded = api && !failed;
    self->m_loadFailure = failed ? std::optional(u"Доска не загрузилась: "_s + *failed
                                                 + u" Менять её можно, когда она загрузится."_s)
                                 : std::nullopt;
    self->m_loading = false;
    self->rebuild();
    self->refresh();
}

void BoardPart::save()
{
    QCoro::Task<void> task = runSave(this);
    Q_UNUSED(task);
}

QCoro::Task<void> BoardPart::runSave(QPointer<BoardPart> self)
{
    const std::shared_ptr<RelayAPI> api = self->m_store ? self->m_store->api() : nullptr;
    if (api) {
        try {
            auto call = AssistantAPI::saveBoard(*api, self->m_cards);
            co_await call;
        } catch (...) {
            // The reload below shows what the console holds.
        }
        if (!self)
            co_return;
    }
    auto load = runLoad(self);
    co_await load;
}

void BoardPart::askCard()
{
    auto* prompt = new NamePrompt(u"Новое дело"_s, QString(), u"Добавить"_s, QString(), this);
    prompt->field()->setPlaceholderText(u"О чём дело?"_s);
    prompt->field()->setAccessibleName(u"О чём дело?"_s);
    connect(prompt, &NamePrompt::submitted, this, &BoardPart::add);
    prompt->open();
}

void BoardPart::add(const QString& typed)
{
    if (!m_loaded)
        return;
    const std::optional<BoardCard> card = BoardLogic::newCard(typed, QDateTime::currentDateTime(), m_cards);
    if (!card)
        return;
    m_cards.prepend(*card);
    save();
}

void BoardPart::toggleDone(const BoardCard& card)
{
    if (m_loaded && BoardLogic::toggleDone(m_cards, card.id))
        save();
}

void BoardPart::move(const BoardCard& card, const QString& bucket)
{
    if (m_loaded && BoardLogic::move(m_cards, card.id, bucket))
        save();
}

void BoardPart::remove(const BoardCard& card)
{
    if (!m_loaded)
        return;
    BoardLogic::remove(m_cards, card.id);
    save();
}

} // namespace zuvex
