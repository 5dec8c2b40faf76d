/*
 * Shows the published pages as rows, or in their place a spinner, a failure line or a note that
 * there are none. All four pieces are created once and stay in the layout; sync() runs on every
 * state change, makes the one that fits visible and lays the rows anew. Loading starts on first
 * show, and its progress comes back through the same signal.
 */
#include "App/Cabinet/PagesSection.h"

#include "App/Cabinet/GalleryLogic.h"
#include "App/Cabinet/IconButton.h"
#include "App/Cabinet/SectionParts.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/LayoutRows.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/SizeDateText.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

// The row layout is installed on m_list, so the list widget has to be initialised before it.
PagesSection::PagesSection(RelayStore* store, QWidget* parent)
    : QWidget(parent), m_state(new PagesState(store, this)), m_spinner(new BusySpinner),
      m_failureText(new KitLabel(QString(), Theme::font(Theme::calloutSize))),
      m_empty(new KitLabel(u"Пока ничего не выложено."_s, Theme::font(Theme::calloutSize), KitLabel::Ink::secondary)),
      m_list(new QWidget), m_rows(new QVBoxLayout(m_list))
{
    setObjectName(u"pagesSection"_s);
    m_spinner->setObjectName(u"pagesSpinner"_s);
    m_failureText->setObjectName(u"pagesFailure"_s);
    m_empty->setObjectName(u"pagesEmpty"_s);
    m_list->setObjectName(u"pagesList"_s);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);

    auto* body = new SectionBody(this);
    body->addWidget(new SectionLead(u"Превью, макеты и отчёты, которые агент выложил. Открываются в браузере — "
                                    u"ссылку можно показать заказчику."_s));
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QWidget* piece : {static_cast<QWidget*>(m_spinner), static_cast<QWidget*>(m_failureText),
                           static_cast<QWidget*>(m_empty), m_list})
        body->addWidget(piece);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);
    connect(m_state, &SectionState::changed, this, &PagesSection::sync);
    // Sets the first look by hand, since the signal only reports later changes; without it all
    // four pieces would start visible.
    sync();
    onFirstShow(this, [this] {
        auto task = m_state->load();
        Q_UNUSED(task);
    });
}

void PagesSection::sync()
{
    using Shown = PagesState::Shown;
    const Shown shown = m_state->shown();
    m_spinner->setVisible(shown == Shown::spinner);
    // The reason is passed on only in the failure state; in the others nullopt goes in, even if
    // the state still holds one.
    showFailure(m_failureText, shown == Shown::failure ? m_state->failure() : std::nullopt);
    m_empty->setVisible(shown == Shown::empty);
    m_list->setVisible(shown == Shown::items);

    // Old rows go first in every case, so leaving the list drops them and coming back does not
    // double them.
    clearRows(m_rows);
    // isVisibleTo() asks whether the list would show if the section did. isVisible() would be
    // false while the section itself is off screen, as during the constructor, and the rows would
    // be skipped.
    if (!m_list->isVisibleTo(this))
        return;
    for (const ProjectPage& page : m_state->items()) {
        // Both handlers capture their own copy of the address, because the state's items may be
        // replaced while a row is still alive.
        const QString url = page.url;
        auto* copy = new IconButton(u"doc.on.doc"_s, u"Скопировать ссылку"_s, std::nullopt, [url] {
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(url);
        });
        copy->setObjectName(u"pageCopy"_s);
        const QString meta = page.updatedAt ? shortDateText(*page.updatedAt) : QString();
        auto* row = new RowItem(symbolGlyph(u"link"), page.name, pageSubtitle(url), meta,
                                [url] { openInBrowser(url); },
                                symbolGlyph(u"arrow.up.right"), copy);
        row->setObjectName(u"pageRow"_s);
        m_rows->addWidget(row);
    }
}

} // namespace zuvex
