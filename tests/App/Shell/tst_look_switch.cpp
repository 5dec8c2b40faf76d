// Every screen of the review shots, against the demo data of the test console: a screen switched
// live to another appearance or accent must give the same picture, pixel for pixel, as the screen
// built fresh in that look; and in both appearances every widget that draws text must have it at
// 3:1 or more against its own background, measured from the pixels it paints.

#include "App/Kit/ConfirmDialog.h"
#include "App/Kit/Look.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Projects/DocsList.h"
#include "App/Projects/ExplorerWindow.h"
#include "App/Projects/FolderChats.h"
#include "App/Projects/ProjectHome.h"
#include "App/Projects/ProjectsList.h"
#include "App/Session/AgentsSheet.h"
#include "App/Session/AttachmentStrip.h"
#include "App/Session/AttachmentTray.h"
#include "App/Session/ChatView.h"
#include "App/Session/Composer.h"
#include "App/Settings/SettingsWindow.h"
#include "App/Shell/MainWindow.h"
#include "App/Shell/PairingView.h"
#include "App/Shell/SettingsSections.h"
#include "App/Shell/ToolbarBadges.h"
#include "App/Shell/UsageBadge.h"
#include "App/Shell/WorkArea.h"
#include "ShellFixture.h"
#include "support/LookScope.h"
#include "support/Shots.h"
#include "tools/console/AccountBoard.h"
#include "tools/console/AccountDesk.h"
#include "tools/console/AssistantDesk.h"
#include "tools/console/ExchangeFolder.h"
#include "tools/console/ScheduleBoard.h"
#include "tools/console/ScriptedExplorer.h"
#include "tools/console/ScriptedGallery.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace zuvex {

struct Stage;
//! Builds a screen on a stage and gives the widget whose picture is compared.
using Build = std::function<QWidget*(Stage&)>;

} // namespace zuvex

Q_DECLARE_METATYPE(zuvex::Build)

namespace zuvex {

namespace {

using console::ScriptedChat;

const QString kAccent = u"#C9F24D"_s;
const QString kOtherAccent = u"#3B82F6"_s;

} // namespace

//! The shell over the console's whole demo data set, as the demo console serves it.
struct Stage
{
    Stage(Preferences* look, bool paired = true) : shell(paired, true), lookPreferences(look)
    {
        console::AccountBoard::install(shell.console)->loadDemo();
        console::ScriptedExplorer::install(shell.console);
        console::ExchangeFolder::install(shell.console)->loadDemo();
        console::AssistantDesk::install(shell.console)->loadDemo();
        console::AccountDesk::install(shell.console)->loadDemo();
        console::ScheduleBoard::install(shell.console, shell.board)->loadDemo();
        console::ScriptedGallery::install(shell.console)->loadDemo();
        // The look's preferences carry the accent; the shell's are the screens' own.
        Theme::setPreferences(lookPreferences);
        if (paired)
            test::await(shell.store->refresh());
    }
    ~Stage()
    {
        windows.clear();
        shell.widget.reset();
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    template<class W>
    W* show(std::unique_ptr<W> made, QSize size)
    {
        W* raw = made.get();
        made->setAutoFillBackground(true);
        made->resize(size);
        made->show();
        windows.push_back(std::move(made));
        return raw;
    }
    //! Opens the scripted chat cut after `events` of its log (all of it when negative).
    void openChat(const QString& title, qsizetype events = -1)
    {
        if (events >= 0) {
            shell.console.resetSession(ScriptedChat::sessionId);
            const QList<QJsonObject> log = ScriptedChat::eventLog();
            for (qsizetype i = 0; i < events; ++i)
                shell.console.appendEvent(ScriptedChat::sessionId, log[i]);
        }
        shell.openTabs({{ScriptedChat::sessionId, title}});
    }

    test::ShellFixture shell;
    Preferences* lookPreferences;
    std::vector<std::unique_ptr<QWidget>> windows;
};

namespace {


//! Whether an animation that ends by itself (a scroll to the end, a spring) is still on its way.
bool moving(const Stage& stage)
{
    for (const auto& window : stage.windows)
        for (const QAbstractAnimation* a : window->findChildren<QAbstractAnimation*>())
            if (a->state() == QAbstractAnimation::Running && a->loopCount() != -1)
                return true;
    return false;
}

//! Whether a reply is still on its way to the client.
bool loading(const Stage& stage)
{
    for (const QNetworkReply* reply : stage.shell.urlSession.manager()->findChildren<QNetworkReply*>())
        if (reply->isRunning())
            return true;
    return false;
}

//! Lets loads over loopback end (no reply on its way, and the console has had no new request
//! for a while) and the animations they started come to rest.
void settle(const Stage& stage)
{
    QElapsedTimer timer;
    timer.start();
    qsizetype seen = -1;
    int quiet = 0;
    while (timer.elapsed() < 8000 && (quiet < 2 || moving(stage))) {
        QTest::qWait(20);
        const qsizetype now = stage.shell.console.requests().size();
        quiet = now == seen && !loading(stage) ? quiet + 1 : 0;
        seen = now;
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

//! The picture of a screen. Things that move by themselves (spinners, pulsing dots, the caret)
//! are taken out of both pictures alike.
QImage picture(QWidget* screen)
{
    QList<QWidget*> hidden;
    for (QWidget* w : screen->findChildren<QWidget*>()) {
        const QByteArray kind = w->metaObject()->className();
        if (w->isVisible() && (kind == "zuvex::PulseDot" || kind == "zuvex::Spinner" || kind == "QProgressBar")) {
            w->hide();
            hidden.append(w);
        }
    }
    if (QWidget* focused = QApplication::focusWidget(); focused && screen->isAncestorOf(focused))
        focused->clearFocus();
    QCoreApplication::processEvents();
    QImage image = screen->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (QWidget* w : std::as_const(hidden))
        w->show();
    return image;
}

//! What stands at a point of a screen, for a failure message.
QString whoIsAt(QWidget* screen, QPoint at)
{
    QWidget* w = screen->childAt(at);
    if (!w)
        w = screen;
    QStringList path;
    for (QWidget* p = w; p && p != screen->parentWidget(); p = p->parentWidget())
        path.prepend(QString::fromLatin1(p->metaObject()->className()).remove(u"zuvex::"_s)
                     + (p->objectName().isEmpty() ? QString() : u'#' + p->objectName()));
    return path.join(u" > "_s);
}

//! Empty when the pictures are equal; otherwise where they differ and what is drawn there.
QString difference(const QImage& switched, const QImage& fresh, QWidget* screen, const QString& name)
{
    if (switched.size() != fresh.size())
        return u"sizes differ: %1x%2 against %3x%4"_s.arg(switched.width()).arg(switched.height())
            .arg(fresh.width()).arg(fresh.height());
    QRect box;
    qsizetype count = 0;
    for (int y = 0; y < fresh.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(switched.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(fresh.constScanLine(y));
        for (int x = 0; x < fresh.width(); ++x)
            if (a[x] != b[x]) {
                box = box.united(QRect(x, y, 1, 1));
                ++count;
            }
    }
    if (count == 0)
        return {};
    const QString folder = qEnvironmentVariable("ZUVEX_SHOTS");
    if (!folder.isEmpty()) {
        switched.save(folder + u"/look-"_s + name + u"-switched.png"_s);
        fresh.save(folder + u"/look-"_s + name + u"-fresh.png"_s);
    }
    return u"%1 pixels differ within (%2,%3 %4x%5), first under %6"_s.arg(count).arg(box.x()).arg(box.y())
        .arg(box.width()).arg(box.height()).arg(whoIsAt(screen, box.topLeft()));
}

double luminance(QRgb c)
{
    const auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QRgb commonest(const QHash<QRgb, int>& counts)
{
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

//! A text of symbol glyphs only (icons drawn from the symbol font) is no text to read.
bool readable(const QString& text)
{
    for (const QChar c : text)
        if (!c.isSpace() && !(c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF))
            return true;
    return false;
}

//! The widgets of a screen that draw text of their own, with the text they draw.
QList<std::pair<QWidget*, QString>> textWidgets(QWidget* screen)
{
    QList<std::pair<QWidget*, QString>> found;
    QList<QWidget*> all = screen->findChildren<QWidget*>();
    all.prepend(screen);
    for (QWidget* w : std::as_const(all)) {
        if (!w->isVisible() || !w->isEnabled() || w->visibleRegion().isEmpty() || w->width() < 2 || w->height() < 2)
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // A button whose words are labels of its own: the labels are measured instead.
            bool labelled = false;
            for (const QLabel* label : button->findChildren<QLabel*>())
                labelled = labelled || label->isVisible();
            if (!labelled)
                text = button->text();
        }
        else if (auto* field = qobject_cast<QLineEdit*>(w))
            text = field->text().isEmpty() ? field->placeholderText() : field->text();
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            text = combo->currentText();
        else if (QByteArrayView(w->metaObject()->className()) == "zuvex::AttachmentChip")
            text = w->accessibleName();
        else if (w->objectName() == "qt_scrollarea_viewport"_L1) {
            if (auto* edit = qobject_cast<QTextEdit*>(w->parentWidget()))
                text = edit->toPlainText().isEmpty() ? edit->placeholderText() : edit->toPlainText();
            else if (auto* plain = qobject_cast<QPlainTextEdit*>(w->parentWidget()))
                text = plain->toPlainText().isEmpty() ? plain->placeholderText() : plain->toPlainText();
        }
        if (readable(text))
            found.append({w, text});
    }
    return found;
}

//! The text's contrast against the background it paints it on: the widget painted alone (no
//! children) over what lies behind it; the background is the commonest colour of that, the
//! text the pixel that stands out most from it.
double textContrast(QWidget* w, const QImage& screenPicture, QWidget* screen)
{
    QImage alone(w->size(), QImage::Format_ARGB32_Premultiplied);
    alone.fill(Qt::transparent);
    w->render(&alone, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QPoint origin = w->mapTo(screen, QPoint(0, 0));
    QHash<QRgb, int> behind;
    for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x)
            if (qAlpha(alone.pixel(x, y)) == 0 && screenPicture.rect().contains(origin + QPoint(x, y)))
                ++behind[screenPicture.pixel(origin + QPoint(x, y)) | 0xFF000000];
    QImage painted(w->size(), QImage::Format_RGB32);
    painted.fill(behind.isEmpty() ? QColor(QApplication::palette().color(QPalette::Window)) : QColor(commonest(behind)));
    {
        QPainter p(&painted);
        p.drawImage(0, 0, alone);
    }
    QHash<QRgb, int> counts;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            ++counts[painted.pixel(x, y)];
    const QRgb background = commonest(counts);
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(it.key(), background));
    return best;
}

//! The rows of the text check that fail, one line each: widget, its text, the contrast found.
QStringList faintTexts(QWidget* screen)
{
    const QImage whole = picture(screen);
    QStringList failing;
    for (const auto& [w, text] : textWidgets(screen)) {
        const double c = textContrast(w, whole, screen);
        if (c < 3.0)
            failing.append(u"%1 «%2»: %3:1"_s.arg(whoIsAt(screen, w->mapTo(screen, QPoint(1, 1))), text.left(40))
                               .arg(c, 0, 'f', 2));
    }
    return failing;
}

QWidget* mainWindowWithTabs(Stage& s)
{
    auto* window = s.show(std::make_unique<MainWindow>(s.shell.context()), {1180, 760});
    s.shell.openTabs({{ScriptedChat::sessionId, u"Пароль с пробелом в форме входа"_s},
                      {ScriptedChat::remoteSessionId, u"Миграция базы в терминале"_s},
                      {u"s-c"_s, u"Отчёт по тестам"_s}});
    s.shell.workspace->select(ScriptedChat::sessionId);
    settle(s);
    // Attachments of every finished kind in the active chat's composer.
    for (Composer* composer : window->findChildren<Composer*>())
        if (composer->isVisible()) {
            AttachmentTray::Item sent;
            sent.id = QUuid::createUuid();
            sent.name = u"ошибка входа.png"_s;
            sent.path = u"/tmp/attachments/ошибка входа.png"_s;
            AttachmentTray::Item failed;
            failed.id = QUuid::createUuid();
            failed.name = u"лог сервера.txt"_s;
            failed.failed = true;
            composer->tray()->restore({sent, failed});
        }
    return window;
}

QWidget* chatAt(Stage& s, qsizetype events)
{
    auto* window = s.show(std::make_unique<MainWindow>(s.shell.context()), {1180, 760});
    s.openChat(u"Пароль с пробелом в форме входа"_s, events);
    settle(s);
    return window;
}

QMenu* composerMenu(Stage& s, const QString& button)
{
    auto* window = static_cast<MainWindow*>(mainWindowWithTabs(s));
    for (Composer* composer : window->findChildren<Composer*>())
        if (composer->isVisible()) {
            QTest::mouseClick(composer->findChild<QAbstractButton*>(button), Qt::LeftButton);
            QMenu* menu = button == u"modelMenuButton" ? composer->modelMenu() : composer->modeMenu();
            return QTest::qWaitFor([menu] { return menu->isVisible(); }) ? menu : nullptr;
        }
    return nullptr;
}

QWidget* cabinet(Stage& s, SettingsWindow::Section section)
{
    s.shell.preferences->setString(SettingsWindow::currentKey, SettingsWindow::rawValue(section));
    auto made = std::make_unique<SettingsWindow>(s.shell.store.get(), s.shell.preferences.get());
    registerSettingsSections(*made, s.shell.context());
    QWidget* window = s.show(std::move(made), SettingsWindow::defaultSize);
    settle(s);
    return window;
}

template<class Page, class... Args>
QWidget* page(Stage& s, Args&&... args)
{
    QWidget* w = s.show(std::make_unique<Page>(std::forward<Args>(args)...), {320, 720});
    settle(s);
    return w;
}

std::optional<RelayProject> demoProject(const Stage& s)
{
    for (const RelayProject& p : s.shell.store->projects())
        if (!p.archived)
            return p;
    return std::nullopt;
}

} // namespace

class TestLookSwitch final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_look = std::make_unique<test::LookScope>(Appearance::dark);
    }
    void cleanupTestCase() { m_look.reset(); }

    void screens_data()
    {
        columns();
        row("main window, chat, tabs, attachments", mainWindowWithTabs);
        row("chat waiting for a permission", [](Stage& s) { return chatAt(s, ScriptedChat::permissionRequestSeq); });
        row("chat with a question", [](Stage& s) { return chatAt(s, ScriptedChat::questionSeq); });
        row("composer model menu", [](Stage& s) -> QWidget* { return composerMenu(s, u"modelMenuButton"_s); });
        row("composer mode menu", [](Stage& s) -> QWidget* { return composerMenu(s, u"modeMenuButton"_s); });
        row("projects list", [](Stage& s) { return page<ProjectsList>(s, s.shell.store.get(), s.shell.workspace.get()); });
        row("project page", [](Stage& s) {
            return page<ProjectHome>(s, demoProject(s)->id, s.shell.store.get(), s.shell.workspace.get());
        });
        row("folder chats", [](Stage& s) {
            const QString id = demoProject(s)->id;
            test::await(s.shell.workspace->load(id));
            return page<FolderChats>(s, id, u"agents"_s, s.shell.store.get(), s.shell.workspace.get());
        });
        row("documents", [](Stage& s) {
            return page<DocsList>(s, s.shell.store.get(), s.shell.workspace.get(), *demoProject(s));
        });
        row("explorer window", [](Stage& s) -> QWidget* {
            QWidget* w = s.show(std::make_unique<ExplorerWindow>(s.shell.store.get(), demoProject(s)->id), {1100, 720});
            settle(s);
            return w;
        });
        row("pairing", [](Stage& s) -> QWidget* {
            QWidget* w = s.show(std::make_unique<PairingView>(s.shell.store.get(), s.shell.preferences.get()), {560, 620});
            settle(s);
            return w;
        }, false);
        row("limits popover", [](Stage& s) -> QWidget* {
            auto* window = s.show(std::make_unique<MainWindow>(s.shell.context()), {1180, 760});
            settle(s);
            UsageBadge* badge = window->findChild<ToolbarBadges*>()->usage();
            QTest::mouseClick(badge, Qt::LeftButton);
            if (!QTest::qWaitFor([badge] { return badge->popover() && badge->popover()->isVisible(); }))
                return nullptr;
            settle(s);
            return badge->popover();
        });
    }
    void screens() { check(); }

    // Every section of the cabinet window, in its two groups.
    void applicationSections_data() { sections(SettingsWindow::applicationGroup); }
    void applicationSections() { check(); }
    void cabinetSections_data() { sections(SettingsWindow::cabinetGroup); }
    void cabinetSections() { check(); }

private:
    static void columns()
    {
        QTest::addColumn<Build>("build");
        QTest::addColumn<bool>("paired");
    }
    static void row(const char* name, Build build, bool paired = true)
    {
        QTest::newRow(name) << std::move(build) << paired;
    }
    static void sections(const QString& group)
    {
        columns();
        for (SettingsWindow::Section section : SettingsWindow::allSections)
            if (SettingsWindow::group(section) == group)
                row(SettingsWindow::title(section).toUtf8().constData(), [section](Stage& s) { return cabinet(s, section); });
    }

    //! The screen of the current row: built dark and switched to light, built light and switched
    //! to dark and then to another accent, each against the screen built fresh in that look; and
    //! its texts, fresh in each appearance.
    void check()
    {
        QFETCH(Build, build);
        QFETCH(bool, paired);
        const QString name = QString::fromUtf8(QTest::currentDataTag());
        test::LookScope& look = *m_look;
        Preferences* prefs = look.preferences();
        Theme::setPreferences(prefs);
        look.setAccent(kAccent);
        look.setAppearance(Appearance::dark);

        QImage dark, darkToLight;
        QString darkFaint;
        {
            Stage s(prefs, paired);
            QWidget* screen = build(s);
            QVERIFY(screen);
            dark = picture(screen);
            darkFaint = faintTexts(screen).join(u"\n    "_s);
            look.setAppearance(Appearance::light);
            settle(s);
            darkToLight = picture(screen);
        }
        QImage light, lightToDark, toOtherAccent;
        QString lightFaint, toLightDiff, toDarkDiff, accentDiff;
        {
            Stage s(prefs, paired);
            QWidget* screen = build(s);
            QVERIFY(screen);
            light = picture(screen);
            lightFaint = faintTexts(screen).join(u"\n    "_s);
            test::saveShot(screen, u"look-"_s + name + u"-light"_s);
            toLightDiff = difference(darkToLight, light, screen, name + u"-to-light"_s);
            look.setAppearance(Appearance::dark);
            settle(s);
            lightToDark = picture(screen);
            toDarkDiff = difference(lightToDark, dark, screen, name + u"-to-dark"_s);
            look.setAccent(kOtherAccent);
            settle(s);
            toOtherAccent = picture(screen);
        }
        {
            Stage s(prefs, paired);
            QWidget* screen = build(s);
            QVERIFY(screen);
            accentDiff = difference(toOtherAccent, picture(screen), screen, name + u"-accent"_s);
            test::saveShot(screen, u"look-"_s + name + u"-dark-other-accent"_s);
        }
        look.setAccent(kAccent);
        QVERIFY2(toLightDiff.isEmpty(), qPrintable(u"built dark, switched to light: "_s + toLightDiff));
        QVERIFY2(toDarkDiff.isEmpty(), qPrintable(u"built light, switched to dark: "_s + toDarkDiff));
        QVERIFY2(accentDiff.isEmpty(), qPrintable(u"accent switched: "_s + accentDiff));
        QVERIFY2(darkFaint.isEmpty(), qPrintable(u"text under 3:1, dark:\n    "_s + darkFaint));
        QVERIFY2(lightFaint.isEmpty(), qPrintable(u"text under 3:1, light:\n    "_s + lightFaint));
    }

private Q_SLOTS:
    // The check itself finds what it is there for: a chip whose text is drawn in the other
    // appearance's colour, and a hint of the light appearance drawn in the dark one's.
    void faintTextIsFound()
    {
        m_look->setAppearance(Appearance::light);
        QWidget screen;
        screen.setAutoFillBackground(true);
        auto* hint = new QLabel(u"Ctrl+1"_s, &screen);
        hint->move(10, 10);
        hint->resize(80, 20);
        QPalette wrong = hint->palette();
        wrong.setColor(QPalette::WindowText, Tokens::of(Appearance::dark, kAccent).tertiary);
        hint->setPalette(wrong);
        auto* readableHint = new QLabel(u"Ctrl+2"_s, &screen);
        readableHint->move(10, 40);
        readableHint->resize(80, 20);
        Theme::setTextColor(readableHint, Theme::tokens().tertiary);
        screen.resize(120, 80);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        const QStringList failing = faintTexts(&screen);
        QCOMPARE(failing.size(), 1);
        QVERIFY2(failing.first().contains(u"«Ctrl+1»"_s), qPrintable(failing.join(u'\n')));
        m_look->setAppearance(Appearance::dark);
    }

private:
    std::unique_ptr<test::LookScope> m_look;
};

} // namespace zuvex

QTEST_MAIN(zuvex::TestLookSwitch)
#include "tst_look_switch.moc"
