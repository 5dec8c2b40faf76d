/*
 * Builds the frame shared by list sections: a lead text and an add button on top, and below them a
 * stack of three pages, the spinner, the failure line and the rows. The constructor creates every
 * widget once; after that showState() only flips the page, fills the failure line and enables the
 * button. Laying the rows is left to the subclass, which puts them into the layout made here.
 */
#include "App/Cabinet/ListPart.h"

#include "App/Cabinet/SectionParts.h"
#include "App/Cabinet/StatePages.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "ZuvexCore/Support/UnicodeText.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

ListPartView::ListPartView(const ListPartLook& look, QWidget* parent)
    : QWidget(parent), m_failureText(look.failureText)
{
    setObjectName(look.name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new SectionBody(this);
    layout->addWidget(body);
    body->addWidget(new SectionLead(look.lead));

    auto* addRow = new QWidget;
    auto* addLayout = new QHBoxLayout(addRow);
    addLayout->setContentsMargins(0, 0, 0, 0);
    m_addButton = new ZuvexButton(ZuvexButton::Kind::primary, look.addTitle);
    m_addButton->setObjectName(look.addName);
    m_addButton->setSymbol(symbolGlyph(look.addSymbol));
    addLayout->addWidget(m_addButton);
    addLayout->addStretch();
    body->addWidget(addRow);

    // The pages are picked by index, so the order they are added in matters: 0 is the spinner, 1
    // the failure line, 2 the rows.
    m_pages = new QStackedWidget;
    auto* busyHolder = new QWidget;
    auto* busyLayout = new QHBoxLayout(busyHolder);
    busyLayout->setContentsMargins(0, 8, 0, 8);
    busyLayout->addWidget(new BusySpinner, 0, Qt::AlignLeft);
    m_pages->addWidget(busyHolder);
    m_failureLine = new KitLabel(QString(), Theme::font(Theme::calloutSize));
    m_failureLine->setObjectName(look.failureName);
    m_failureLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pages->addWidget(m_failureLine);
    auto* list = new QWidget;
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(14);
    m_pages->addWidget(list);
    body->addWidget(m_pages);
    // reload() is pure virtual at this level, so the constructor must not call it; by the first
    // show the derived object is complete.
    onFirstShow(this, [this] { reload(); });
}

void ListPartView::showState(int shown, bool canAdd, const std::optional<QString>& failure)
{
    // The pages are in the order of the state's Shown.
    showStatePage(m_pages, shown);
    // With no failure the line is emptied, so an old reason is not kept.
    m_failureLine->setText(failure ? m_failureText.arg(unicode::sentence(*failure)) : QString());
    m_failureLine->setStateInk(KitLabel::Ink::danger);
    m_addButton->setEnabled(canAdd);
}

} // namespace zuvex
