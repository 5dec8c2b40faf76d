/*
 * Turns the three outcomes of an update check into message boxes. Each handler gets a fresh box
 * from show(), adds its own buttons and opens it without blocking the caller. At most one box
 * exists at a time, and a new outcome replaces the one on screen.
 */
#include "App/Settings/UpdateAlerts.h"

#include "App/Settings/Updater.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace zuvex {

UpdateAlerts::UpdateAlerts(Updater* updater, QObject* parent) : QObject(parent)
{
    connect(updater, &Updater::updateFound, this, [this, updater](const Updater::FeedItem& item, bool) {
        QMessageBox* box = show(u"Вышла версия "_s + item.version,
                                u"Сейчас установлено "_s + updater->versionText() + u"."_s);
        if (item.page) {
            QPushButton* open = box->addButton(u"Открыть страницу загрузки"_s, QMessageBox::AcceptRole);
            open->setObjectName(u"openPage"_s);
            // Copied because the click comes after the signal has returned, when the item
            // reference may no longer be valid.
            const QUrl page = *item.page;
            connect(open, &QPushButton::clicked, box, [page] {
                // readFeed keeps only web pages; checked again where the address leaves us.
                if (page.scheme() == u"https" || page.scheme() == u"http")
                    QDesktopServices::openUrl(page);
            });
        }
        box->addButton(u"Позже"_s, QMessageBox::RejectRole);
        box->open();
    });
    connect(updater, &Updater::upToDate, this, [this](const QString& installed) {
        QMessageBox* box = show(u"Новее версии нет"_s, u"Установлена последняя версия "_s + installed + u"."_s);
        box->addButton(QMessageBox::Ok);
        box->open();
    });
    connect(updater, &Updater::checkFailed, this, [this](const QString& text) {
        QMessageBox* box = show(u"Не удалось проверить обновления"_s, text);
        box->addButton(QMessageBox::Ok);
        box->open();
    });
}

// The box has no parent, so an open one would otherwise outlive this object.
UpdateAlerts::~UpdateAlerts()
{
    delete m_shown;
}

QMessageBox* UpdateAlerts::show(const QString& title, const QString& text)
{
    // If the box was closed, WA_DeleteOnClose has destroyed it and the QPointer is null, so this
    // delete does nothing.
    delete m_shown;
    auto* box = new QMessageBox;
    box->setObjectName(u"updateAlert"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(u"Обновления"_s);
    box->setText(title);
    box->setInformativeText(text);
    m_shown = box;
    return box;
}

} // namespace zuvex
