/*
 * Draws the assistant's board as rows grouped by bucket and hands the user's changes to the shared
 * BoardState. rebuild() reads the state's items and makes a header and rows for each bucket that
 * has cards. The buttons it builds call toggleDone(), move() and remove(), while the add button
 * goes through askCard() to add(). Those methods start a coroutine on the state and change no
 * widget themselves, so a change becomes visible when the rows are next rebuilt.
 */
#include "App/Cabinet/BoardPart.h"

#include "App/Cabinet/IconButton.h"
#include "App/Cabinet/StatePages.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/NamePrompt.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/SymbolButton.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "App/State/AssistantLogic.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

BoardPart::BoardPart(RelayStore* store, QWidget* parent)
    : ListPart(new BoardState(store),
               {u"boardPart"_s,
                u"Что помощница держит в голове по вашим делам. Отмеченное сделанным она перестаёт напоминать."_s,
                u"Добавить дело"_s, u"addCardButton"_s, u"plus"_s, u"boardFailure"_s,
                u"Доска не загрузилась: %1 Менять её можно, когда она загрузится."_s},
               parent)
{
    // Connected here and not in the base class because askCard() belongs to this part; the base
    // supplies the button alone.
    connect(addButton(), &QPushButton::clicked, this, &BoardPart::askCard);
}

void BoardPart::rebuild()
{
    // The rows are built from nothing on each call, so the old ones must go first or the board
    // would show them twice.
    clearRows(rows());
    for (const QString& bucket : BoardLogic::buckets()) {
        const QList<BoardCard> cards = BoardLogic::cardsIn(m_state->items(), bucket);
        // A bucket without cards gets no header either, so an empty board leaves the layout bare.
        if (cards.isEmpty())
            continue;
        auto* header = new KitLabel(BoardLogic::header(bucket, cards.size()), Theme::font(Theme::captionSize),
                                    KitLabel::Ink::tertiary);
        header->setObjectName(u"bucketHeader"_s);
        rows()->addWidget(header);
        for (const BoardCard& card : cards) {
            auto* actions = new QWidget;
            auto* controls = new QHBoxLayout(actions);
            controls->setContentsMargins(0, 0, 0, 0);
            controls->setSpacing(6);
            // The icon and title name the change a click makes, not the present state: a finished
            // card offers the way back. The lambda holds its own copy of the card, because the
            // loop's list is gone by the time of a click.
            auto* done = new IconButton(card.done ? u"arrow.uturn.backward"_s : u"checkmark"_s,
                                        card.done ? u"Вернуть в работу"_s : u"Отметить сделанным"_s, std::nullopt,
                                        [this, card] { toggleDone(card); });
            done->setObjectName(u"doneButton"_s);
            controls->addWidget(done);
            auto* bucketMenu = new SymbolButton(symbolGlyph(u"tray.and.arrow.down"), u"Переложить в другую корзину"_s, 28);
            bucketMenu->setObjectName(u"bucketButton"_s);
            // The button is the menu's parent, so the menu goes with its row at the next rebuild.
            auto* menu = new QMenu(bucketMenu);
            menu->setObjectName(u"bucketMenu"_s);
            for (const QString& key : BoardLogic::buckets())
                menu->addAction(BoardCard::bucketTitle(key), this, [this, card, key] { move(card, key); });
            // popup() returns at once, unlike exec(); the point (0, height) puts the menu right
            // under the button's left edge.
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
                // The widget takes over the effect, which fades the row together with its
                // children.
                auto* dim = new QGraphicsOpacityEffect(row);
                dim->setOpacity(0.5);
                row->setGraphicsEffect(dim);
            }
            rows()->addWidget(row);
        }
    }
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
    // A QCoro task starts running when called and goes on after the Task object is dropped, so
    // nothing waits here.
    QCoro::Task<void> task = m_state->add(typed);
    Q_UNUSED(task);
}

void BoardPart::toggleDone(const BoardCard& card)
{
    // Just the id is sent, not the wanted value, so the state settles which way the mark turns.
    QCoro::Task<void> task = m_state->toggleDone(card.id);
    Q_UNUSED(task);
}

void BoardPart::move(const BoardCard& card, const QString& bucket)
{
    QCoro::Task<void> task = m_state->move(card.id, bucket);
    Q_UNUSED(task);
}

void BoardPart::remove(const BoardCard& card)
{
    QCoro::Task<void> task = m_state->remove(card.id);
    Q_UNUSED(task);
}

} // namespace zuvex
