#include "App/Cabinet/PagesSection.h"

#include "App/Cabinet/GalleryLogic.h"
#include "App/Cabinet/IconButton.h"
#include "App/Cabinet/SectionParts.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/SizeDateText.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "ZuvexCore/Cabinet/GalleryAPI.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Relay/RelayError.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

PagesSection::PagesSection(RelayStore* store, QWidget* parent)
    : QWidget(parent), m_store(store), m_spinner(new BusySpinner),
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
    for (QWidget* piece : {static_cast<QWidget*>(m_spinner), static_cast<QWidget*>(m_failureText),
                           static_cast<QWidget*>(m_empty), m_list})
        body->addWidget(piece);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);
    sync();
    onFirstShow(this, [this] {
        auto task = load();
        Q_UNUSED(task);
    });
}

QCoro::Task<void> PagesSection::load()
{
    QPointer<PagesSection> self(this);
    m_loading = true;
    sync();
    const std::shared_ptr<RelayAPI> api = m_store ? m_store->api() : nullptr;
    if (!api) {
        m_pages.clear();
        m_loading = false;
        sync();
        co_return;
    }
    std::optional<QList<ProjectPage>> pages;
    std::optional<QString> failure;
    try {
        auto call = GalleryAPI::pages(*api);
        pages = co_await call;
    } catch (...) {
        failure = RelayError::failureText(std::current_exception());
    }
    if (!self)
        co_return;
    if (pages)
        m_pages = std::move(*pages);
    else
        m_failure = failure;
    m_loading = false;
    sync();
}

void PagesSection::sync()
{
    m_spinner->setVisible(m_loading);
    showFailure(m_failureText, m_loading ? std::nullopt : m_failure);
    m_empty->setVisible(!m_loading && !m_failure && m_pages.isEmpty());
    m_list->setVisible(!m_loading && !m_failure && !m_pages.isEmpty());

    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!m_list->isVisibleTo(this))
        return;
    for (const ProjectPage& page : m_pages) {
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
