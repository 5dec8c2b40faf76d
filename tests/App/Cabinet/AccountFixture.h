#pragma once

// A signed-in store against the test console whose account routes are the console's desk, and
// one cabinet section on it, shown in an appearance.

#include "App/Kit/ConfirmDialog.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "ZuvexCore/Live/MemoryVault.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Support/Clock.h"
#include "support/Shots.h"
#include "tools/console/AccountDesk.h"
#include "tools/console/TestConsole.h"
#include "support/LookScope.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

#include <memory>

namespace zuvex::test {

//! Takes the addresses the sections ask the desktop to open, instead of a browser.
class OpenedUrls final : public QObject
{
    Q_OBJECT

public:
    OpenedUrls()
    {
        for (const char* scheme : {"http", "https", "file", "javascript", "ftp"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "take");
    }
    ~OpenedUrls() override
    {
        for (const char* scheme : {"http", "https", "file", "javascript", "ftp"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> urls;

public Q_SLOTS:
    void take(const QUrl& url) { urls.append(url); }
};

template<class Section>
struct AccountFixture
{
    //! `paired` false: a store without credentials, hence without a console client.
    explicit AccountFixture(bool paired = true)
    {
        port = console.start();
        Q_ASSERT(port != 0);
        desk = console::AccountDesk::install(console);
        std::shared_ptr<MemoryVault> vault =
            paired ? std::make_shared<MemoryVault>(RelayCredentials{*RelayEndpoint::fromAddress(console.baseUrl()),
                                                                    QStringLiteral("tok-1"), QStringLiteral("dev-1")})
                   : std::make_shared<MemoryVault>();
        store = std::make_unique<RelayStore>(vault, &clock, &session);
    }
    ~AccountFixture()
    {
        QTest::qWait(50);
        section.reset();
        store.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        clock.advance(std::chrono::seconds(120));
        QCoreApplication::processEvents();
    }

    //! Makes and shows the section, which starts its first load.
    Section* show(bool dark = true, QSize size = {760, 620})
    {
        section = std::make_unique<Section>(store.get());
        test::useLook(dark ? Appearance::dark : Appearance::light);
        section->setAutoFillBackground(true);
        section->resize(size);
        section->show();
        return section.get();
    }
    //! Until the section's load has ended and widgets it added to a shown layout are shown too.
    bool settled()
    {
        const bool ended = QTest::qWaitFor([&] { return !section->loading(); });
        QCoreApplication::processEvents();
        return ended;
    }
    void shot(const QString& name) { saveShot(section.get(), name); }

    template<class W = QWidget>
    W* find(const QString& name) const
    {
        return section->template findChild<W*>(name);
    }
    //! Shown on screen: the widget and all its parents up to the section.
    bool visible(const QString& name) const
    {
        QWidget* w = find(name);
        return w && w->isVisibleTo(section.get());
    }
    QList<console::RecordedRequest> requestsTo(const QByteArray& method, const QString& path) const
    {
        QList<console::RecordedRequest> out;
        for (const console::RecordedRequest& r : console.requests())
            if (r.method == method && QString::fromUtf8(r.rawPath) == path)
                out.append(r);
        return out;
    }
    //! The confirmation the section has open, if any.
    ConfirmDialog* dialog(const QString& name) const { return section->template findChild<ConfirmDialog*>(name); }

    console::TestConsole console;
    quint16 port = 0;
    std::shared_ptr<console::AccountDesk> desk;
    FakeClock clock;
    UrlSession session{{std::chrono::seconds(15), std::chrono::seconds(45)}, &clock};
    std::unique_ptr<RelayStore> store;
    std::unique_ptr<Section> section;
};

} // namespace zuvex::test
