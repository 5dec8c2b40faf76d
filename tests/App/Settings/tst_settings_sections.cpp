/*
 * Works the appearance and notification pages of the settings in both directions: clicks on a page
 * must reach the preference store, and values written to the store must show on the open page.
 * Tests that show a page build their own ShellFixture, which brings the store, preferences,
 * notifier, console and notification centre, so no stored value passes from one test to the next.
 * Small tables check the static text and preset helpers without a page. The main window is opened
 * beside the settings window once, to see that a change of accent or theme reaches both.
 */
#include "App/Kit/KitLabel.h"
#include "App/Kit/Look.h"
#include "App/Kit/Segmented.h"
#include "App/Kit/SettingsBlocks.h"
#include "App/Kit/Switch.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Settings/AppearanceSection.h"
#include "App/Settings/NotificationsSection.h"
#include "App/Settings/SettingsWindow.h"
#include "App/Shell/AppWindow.h"
#include "App/Shell/SettingsSections.h"
#include "App/Shell/ShellFixture.h"
#include "support/Shots.h"
#include "support/LookScope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

// QTest keeps table cells by their meta-type, so the optional types used as columns below are
// declared to it.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<int>)

namespace zuvex {

namespace {

// Swatches are found by object name, the word swatch followed by the preset's text, such as
// swatch#4F9DDE. The letters must have the case used in accentPresets(); otherwise the result is
// null.
QAbstractButton* swatch(QWidget* section, const QString& hex)
{
    return section->findChild<QAbstractButton*>(u"swatch"_s + hex);
}

// Gives the position of the first checked swatch in accentPresets(), or nothing when the accent is
// the owner's own colour. It needs a section that has a swatch for each preset, since the lookup
// is not tested for null.
std::optional<int> ringed(QWidget* section)
{
    for (int i = 0; i < AppearanceSection::accentPresets().size(); ++i)
        if (swatch(section, AppearanceSection::accentPresets()[i])->isChecked())
            return i;
    return std::nullopt;
}

RelayProject project(const QString& id, const QString& name, bool archived = false)
{
    RelayProject p;
    p.id = id;
    p.name = name;
    p.archived = archived;
    return p;
}

//! The console lists these projects; the store's refresh reads them.
void serveProjects(test::ShellFixture& f, const QList<RelayProject>& projects)
{
    QJsonArray list;
    for (const RelayProject& p : projects)
        list.append(QJsonObject{{u"id"_s, p.id}, {u"name"_s, p.name}, {u"path"_s, u"/srv/"_s + p.id},
                                {u"isGit"_s, true}, {u"pinned"_s, false}, {u"archived"_s, p.archived},
                                {u"isDirty"_s, false}, {u"isRemote"_s, false}, {u"sessionCount"_s, 0},
                                {u"activeSessionCount"_s, 0}});
    // The handler keeps its own copy of the list, because it answers requests after this function
    // has returned.
    f.console.route("GET", u"/api/projects"_s, [list](const console::RecordedRequest&) {
        return console::Response::json(QJsonObject{{u"projects"_s, list}});
    });
    QCoro::Task<void> refresh = f.store->refresh();
    // The refresh finishes later, so this waits for the count to match; archived projects count
    // too. On a timeout QVERIFY leaves this helper alone, and the calling test goes on.
    QVERIFY(f.until([&] { return f.store->projects().size() == projects.size(); }));
}

} // namespace

class SettingsSectionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hexText_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::newRow("default accent") << QColor(0xC9, 0xF2, 0x4D) << std::optional(u"#C9F24D"_s);
        QTest::newRow("whole components give FF") << QColor::fromRgbF(1, 1, 1) << std::optional(u"#FFFFFF"_s);
        // 0.5 of 255 is 127.5, cut to 127 or 7F; 0.999 of 255 is about 254.7, cut to 254 or FE.
        // Rounding would give 80 and FF.
        QTest::newRow("a half is cut, not rounded") << QColor::fromRgbF(0.5, 0, 0.999f) << std::optional(u"#7F00FE"_s);
        // Hue 0 at full saturation and value is pure red, so the colour has to be converted to RGB
        // before its components are read.
        QTest::newRow("another colour model") << QColor::fromHsvF(0, 1, 1) << std::optional(u"#FF0000"_s);
        // An invalid QColor gives no text at all; taking its components would yield a black that
        // nobody chose.
        QTest::newRow("no colour") << QColor() << std::optional<QString>();
    }

    void hexText()
    {
        QFETCH(QColor, color);
        QTEST(AppearanceSection::hexText(color), "text");
    }

    // The expected number is an index into accentPresets(). Letter case does not matter, but the
    // leading # does, and a valid colour outside the presets ends like an unreadable one, with no
    // index.
    void ringedPreset_data()
    {
        QTest::addColumn<QString>("accent");
        QTest::addColumn<std::optional<int>>("preset");
        QTest::newRow("default") << u"#C9F24D"_s << std::optional(0);
        QTest::newRow("default in small letters") << u"#c9f24d"_s << std::optional(0);
        QTest::newRow("blue") << u"#4F9DDE"_s << std::optional(4);
        QTest::newRow("no preset") << u"#123456"_s << std::optional<int>();
        QTest::newRow("not a colour") << u"зелёный"_s << std::optional<int>();
        QTest::newRow("without the mark") << u"C9F24D"_s << std::optional<int>();
    }

    void ringedPreset()
    {
        QFETCH(QString, accent);
        QTEST(AppearanceSection::ringedPreset(accent), "preset");
    }

    void appearanceOfAFreshInstallation()
    {
        test::ShellFixture f;
        // The fixture takes over the section and hands back a plain pointer for the test to use.
        // The flag asks for the dark look, and the last argument is the size.
        auto* section = f.show(std::make_unique<AppearanceSection>(f.preferences.get()), true, {760, 560});
        QCOMPARE(section->findChild<Segmented*>(u"theme"_s)->selection(), QVariant(u"dark"_s));
        QCOMPARE(ringed(section), std::optional(0));
        QCOMPARE(section->findChild<Segmented*>(u"scale"_s)->selection(), QVariant(15.0));
        // The key is absent, so the picker has to fall back to the default accent, the same colour
        // that carries the ring.
        QCOMPARE(section->pickerColor(), QColor(0xC9, 0xF2, 0x4D));
        // Showing writes nothing.
        for (const QString& key : {AppearanceSection::themeKey, AppearanceSection::accentKey, AppearanceSection::scaleKey})
            QVERIFY(!f.preferences->contains(key));
        // The pictures come after the checks, because the second one needs the look switched to
        // light.
        test::saveShot(section, u"settings-look-dark"_s);
        test::useLook(Appearance::light);
        test::saveShot(section, u"settings-look-light"_s);
    }

    void appearanceFollowsStoredValues_data()
    {
        QTest::addColumn<QString>("accent");
        QTest::addColumn<double>("scale");
        QTest::addColumn<std::optional<int>>("ring");
        QTest::addColumn<QColor>("picker");
        QTest::addColumn<int>("segment");
        // The accent is stored in small letters and still has to ring preset 2. The size 18 is the
        // fourth segment, index 3.
        QTest::newRow("a preset, a size of the section") << u"#e8683c"_s << 18.0 << std::optional(2)
                                                         << QColor(0xE8, 0x68, 0x3C) << 3;
        // A colour of one's own reaches the picker but rings nothing, and 13 is a size the section
        // does not offer, so no segment is selected.
        QTest::newRow("own colour, a size of the menu") << u"#102030"_s << 13.0 << std::optional<int>()
                                                        << QColor(0x10, 0x20, 0x30) << -1;
        // An unreadable accent leads to two different results: the picker falls back to the
        // default colour, yet the default's swatch gets no ring.
        QTest::newRow("unreadable accent, 17 points") << u"#GGGGGG"_s << 17.0 << std::optional<int>()
                                                      << QColor(0xC9, 0xF2, 0x4D) << -1;
    }

    void appearanceFollowsStoredValues()
    {
        QFETCH(QString, accent);
        QFETCH(double, scale);
        test::ShellFixture f;
        auto* section = f.show(std::make_unique<AppearanceSection>(f.preferences.get()), true, {760, 560});
        // Written elsewhere (the menu, another window) while the section shows.
        f.preferences->setString(AppearanceSection::accentKey, accent);
        f.preferences->setDouble(AppearanceSection::scaleKey, scale);
        // Read straight after the writes, with no turn of the event loop, so the section has to
        // follow the store within the call that changes it.
        QTEST(ringed(section), "ring");
        QTEST(section->pickerColor(), "picker");
        auto* sizes = section->findChild<Segmented*>(u"scale"_s);
        // The control keeps the stored value even when it matches no option; selectedIndex() turns
        // it into a position, or -1 when there is none.
        QTEST(Segmented::selectedIndex(sizes->options(), sizes->selection()), "segment");
    }

    void appearanceWritesAndResets()
    {
        test::ShellFixture f;
        auto* section = f.show(std::make_unique<AppearanceSection>(f.preferences.get()), true, {760, 560});
        auto* themes = section->findChild<Segmented*>(u"theme"_s);
        // The segments are areas of one widget and not buttons of their own, so the click needs a
        // position. Segment 2 is the light theme.
        QTest::mouseClick(themes, Qt::LeftButton, {}, themes->segmentRect(2).center().toPoint());
        QCOMPARE(f.preferences->stringValue(AppearanceSection::themeKey), u"light"_s);
        QTest::mouseClick(swatch(section, u"#B678E0"_s), Qt::LeftButton);
        QCOMPARE(f.preferences->stringValue(AppearanceSection::accentKey), u"#B678E0"_s);
        QCOMPARE(ringed(section), std::optional(5));
        auto* sizes = section->findChild<Segmented*>(u"scale"_s);
        // Segment 0 is the smallest size tried here, 14, and its number is written as a double.
        QTest::mouseClick(sizes, Qt::LeftButton, {}, sizes->segmentRect(0).center().toPoint());
        QCOMPARE(f.preferences->doubleValue(AppearanceSection::scaleKey), 14.0);
        // Stands for a choice in the colour picker. The half green component is cut to 7F, so
        // #FF7F00 is stored; no preset has that colour, so the ring goes away.
        section->pick(QColor::fromRgbF(1, 0.5, 0));
        QCOMPARE(f.preferences->stringValue(AppearanceSection::accentKey), u"#FF7F00"_s);
        QCOMPARE(ringed(section), std::nullopt);
        // An invalid colour is what Qt's colour dialog returns when it is cancelled, so it must
        // leave the accent as it was.
        section->pick(QColor());
        QCOMPARE(f.preferences->stringValue(AppearanceSection::accentKey), u"#FF7F00"_s);

        // By now the three keys hold light, #FF7F00 and 14, none of them a default, so the reset
        // has to put back each one.
        QTest::mouseClick(section->findChild<ZuvexButton*>(u"reset"_s), Qt::LeftButton);
        QCOMPARE(f.preferences->stringValue(AppearanceSection::themeKey), u"dark"_s);
        QCOMPARE(f.preferences->stringValue(AppearanceSection::accentKey), u"#C9F24D"_s);
        QCOMPARE(f.preferences->doubleValue(AppearanceSection::scaleKey), 15.0);
        QCOMPARE(ringed(section), std::optional(0));
    }

    //! The owner picks an accent in the settings window; the main window follows at once.
    void everyOpenWindowFollowsTheAccent()
    {
        test::ShellFixture f;
        // Built over the same preferences as both windows and applied before they exist, so they
        // start with the default accent that is checked before the click.
        Look look(f.preferences.get(), nullptr);
        look.apply();
        SettingsWindow settings(f.store.get(), f.preferences.get());
        // Without the registered factories the window would have no appearance page to hand out,
        // and the cast below would give null.
        registerSettingsSections(settings, f.context());
        AppWindow main(f.context());
        settings.show();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        auto* section = qobject_cast<AppearanceSection*>(settings.sectionView(SettingsWindow::Section::look));
        QVERIFY(section);
        // QColor::name() writes small letters, so the text is raised to capitals before it is
        // compared.
        QCOMPARE(main.palette().color(QPalette::Highlight).name().toUpper(), u"#C9F24D"_s);
        QTest::mouseClick(swatch(section, u"#4F9DDE"_s), Qt::LeftButton);
        // Delivers what the change has posted, so the palettes can be compared now without
        // waiting.
        QCoreApplication::sendPostedEvents();
        for (QWidget* window : {static_cast<QWidget*>(&main), static_cast<QWidget*>(&settings)}) {
            QCOMPARE(window->palette().color(QPalette::Highlight).name().toUpper(), u"#4F9DDE"_s);
        }
        QCOMPARE(Theme::tokens().accent.name().toUpper(), u"#4F9DDE"_s);
        // The theme too, both windows at once.
        auto* themes = section->findChild<Segmented*>(u"theme"_s);
        QTest::mouseClick(themes, Qt::LeftButton, {}, themes->segmentRect(2).center().toPoint());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(Look::current(), Appearance::light);
        // A lightness above the middle of 0 to 255 tells a light background from a dark one
        // without fixing the exact colour.
        QVERIFY(main.palette().color(QPalette::Window).lightness() > 128);
        QVERIFY(settings.palette().color(QPalette::Window).lightness() > 128);
        test::saveShot(&settings, u"settings-window-look-light"_s);
    }

    void kindRowsOfANewInstallation()
    {
        test::ShellFixture f;
        auto* section = f.show(std::make_unique<NotificationsSection>(f.store.get(), f.notifier.get(), f.preferences.get()),
                               true, {760, 900});
        // The steps kind is the one that starts switched off. Rows are found by the name kind.
        // plus this word.
        const QList<std::pair<QString, bool>> expected{
            {u"done"_s, true}, {u"attention"_s, true}, {u"report"_s, true}, {u"limit"_s, true}, {u"steps"_s, false}};
        for (const auto& [kind, on] : expected) {
            auto* row = section->findChild<ToggleRow*>(u"kind."_s + kind);
            QVERIFY2(row, qPrintable(kind));
            QCOMPARE(row->isOn(), on);
        }
        QCOMPARE(section->findChild<ToggleRow*>(u"kind.limit"_s)->findChild<KitLabel*>(u"title"_s)->text(),
                 u"Лимит подписки выше 85%"_s);
        auto* quiet = section->findChild<SwitchRow*>(u"quiet"_s);
        QVERIFY(quiet->isOn());
        QCOMPARE(section->findChild<QComboBox*>(u"quietFrom"_s)->currentText(), u"23:00"_s);
        QCOMPARE(section->findChild<QComboBox*>(u"quietTo"_s)->currentText(), u"08:00"_s);
        QVERIFY(section->findChild<SwitchRow*>(u"wake"_s)->isOn());
        // Nothing is written by showing.
        QVERIFY(!f.preferences->contains(Notifier::quietKey));
        QVERIFY(!f.preferences->contains(u"zuvex.notify.done"_s));

        // A kind switched off is what the notifier then reads.
        QTest::mouseClick(section->findChild<ToggleRow*>(u"kind.done"_s)->row()->toggle(), Qt::LeftButton);
        // The notifier's own question is asked here, not the key, so the row and the notifier have
        // to agree on where the setting is kept.
        QVERIFY(!Notifier::isEnabled(Notifier::Kind::done, *f.preferences));
    }

    // Hours run from 0 to 23 and are padded to two digits, so 8 becomes 08:00.
    void hourTexts_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("text");
        QTest::newRow("midnight") << 0 << u"00:00"_s;
        QTest::newRow("morning") << 8 << u"08:00"_s;
        QTest::newRow("last") << 23 << u"23:00"_s;
    }

    void hourTexts()
    {
        QFETCH(int, hour);
        QTEST(NotificationsSection::hourText(hour), "text");
    }

    void quietHoursAreWrittenAndKept()
    {
        test::ShellFixture f;
        auto* section = f.show(std::make_unique<NotificationsSection>(f.store.get(), f.notifier.get(), f.preferences.get()),
                               true, {760, 900});
        auto* from = section->findChild<QComboBox*>(u"quietFrom"_s);
        // One entry for each hour, so an entry's index is the hour itself: index 22 reads 22:00
        // and is stored as 22.
        QCOMPARE(from->count(), 24);
        // The owner picks 22:00 and 07:00.
        from->setCurrentIndex(22);
        // Qt sends activated() for a user's choice and not for setCurrentIndex(), so the signal is
        // sent by hand to make the section write the hour.
        Q_EMIT from->activated(22);
        auto* to = section->findChild<QComboBox*>(u"quietTo"_s);
        // The box itself is not moved here, so the 07:00 read from it further down has to be set
        // by the section.
        Q_EMIT to->activated(7);
        QCOMPARE(f.preferences->intValue(Notifier::quietFromKey), 22);
        QCOMPARE(f.preferences->intValue(Notifier::quietToKey), 7);

        auto* quiet = section->findChild<SwitchRow*>(u"quiet"_s);
        auto* details = section->findChild<QWidget*>(u"quietDetails"_s);
        QVERIFY(details->isVisible());
        // Switching quiet hours off hides the two boxes but must leave the stored hours alone, as
        // the checks after the second click show.
        QTest::mouseClick(quiet->toggle(), Qt::LeftButton);
        QCOMPARE(f.preferences->boolValue(Notifier::quietKey), false);
        QVERIFY(!details->isVisible());
        QTest::mouseClick(quiet->toggle(), Qt::LeftButton);
        QVERIFY(details->isVisible());
        // The stored hours come back, not the defaults.
        QCOMPARE(from->currentText(), u"22:00"_s);
        QCOMPARE(to->currentText(), u"07:00"_s);

        auto* wake = section->findChild<SwitchRow*>(u"wake"_s);
        QTest::mouseClick(wake->toggle(), Qt::LeftButton);
        QCOMPARE(f.preferences->boolValue(Notifier::wakeForAttentionKey), false);
        // An hour outside the day, left by something else, shows no choice.
        f.preferences->setInt(Notifier::quietFromKey, 31);
        // The value 31 matches none of the 24 entries; the box goes blank instead of showing the
        // nearest hour or the default.
        QCOMPARE(from->currentIndex(), -1);
    }

    void projectSwitchesMuteAndUnmute()
    {
        test::ShellFixture f;
        serveProjects(f, {project(u"p1"_s, u"Сайт"_s), project(u"p2"_s, u"Архив 2023"_s, true),
                          project(u"p3"_s, u"Бот"_s)});
        // Both an archived and a current project start out muted, to see that editing one leaves
        // the other in the list.
        f.preferences->setStringList(Notifier::mutedProjectsKey, {u"p2"_s, u"p3"_s});
        auto* section = f.show(std::make_unique<NotificationsSection>(f.store.get(), f.notifier.get(), f.preferences.get()),
                               true, {760, 1000});
        QVERIFY(section->projectRow(u"p1"_s)->isOn());
        // An archived project gets no row, so the lookup gives null although its id is in the
        // muted list.
        QVERIFY(!section->projectRow(u"p2"_s));
        QVERIFY(!section->projectRow(u"p3"_s)->isOn());

        QTest::mouseClick(section->projectRow(u"p1"_s)->toggle(), Qt::LeftButton);
        QVERIFY(!section->projectRow(u"p1"_s)->isOn());
        QTest::mouseClick(section->projectRow(u"p3"_s)->toggle(), Qt::LeftButton);
        // The list goes from p2, p3 to p1, p2, p3 with the first click, to p1, p2 with the second
        // and to p2 alone with this one.
        QTest::mouseClick(section->projectRow(u"p1"_s)->toggle(), Qt::LeftButton);
        // The archived project stays muted; the others are stored once, or not at all.
        QCOMPARE(f.preferences->stringListValue(Notifier::mutedProjectsKey), QStringList{u"p2"_s});
        QCOMPARE(section->muted(), QSet<QString>{u"p2"_s});
        test::saveShot(section, u"settings-notify-dark"_s);
        test::useLook(Appearance::light);
        test::saveShot(section, u"settings-notify-light"_s);
    }

    // The status travels as an int and is cast back in the test. The last column is how many
    // notifications the button must post.
    void systemRefusalAndTheTestNotification_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("hint");
        QTest::addColumn<int>("posted");
        QTest::newRow("allowed") << int(NotificationCenter::Authorization::authorized) << false << 1;
        QTest::newRow("not yet asked") << int(NotificationCenter::Authorization::notDetermined) << false << 1;
        QTest::newRow("no notification service") << int(NotificationCenter::Authorization::denied) << true << 0;
    }

    void systemRefusalAndTheTestNotification()
    {
        QFETCH(int, status);
        QFETCH(bool, hint);
        test::ShellFixture f;
        f.notificationCenter->status = NotificationCenter::Authorization(status);
        // Lets the undecided case succeed: asking for permission is granted, so its one
        // notification is posted. In the denied case asking changes nothing.
        f.notificationCenter->grantOnRequest = status != int(NotificationCenter::Authorization::denied);
        // Quiet hours all day and every kind off: the test notification passes none of them.
        f.preferences->setInt(Notifier::quietFromKey, 0);
        f.preferences->setInt(Notifier::quietToKey, 23);
        f.preferences->setBool(u"zuvex.notify.done"_s, false);
        auto* section = f.show(std::make_unique<NotificationsSection>(f.store.get(), f.notifier.get(), f.preferences.get()),
                               true, {760, 900});
        // The section learns the system's answer some time after it is shown, so the hint is
        // checked only once that answer has arrived.
        QVERIFY(f.until([&] { return section->systemAllows() == !hint; }));
        QCoreApplication::processEvents();
        QCOMPARE(section->findChild<QWidget*>(u"systemHint"_s)->isVisible(), hint);
        if (hint) {
            test::saveShot(section, u"settings-notify-refused-dark"_s);
        }
        QTest::mouseClick(section->findChild<ZuvexButton*>(u"sendTest"_s), Qt::LeftButton);
        QFETCH(int, posted);
        if (posted)
            QVERIFY(f.until([&] { return f.notificationCenter->posted.size() == posted; }));
        // Turns the event loop a few more times before counting, so that a notification posted
        // after a refusal, or a second one after success, has a chance to show up.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(f.notificationCenter->posted.size(), posted);
        if (posted) {
            const NotificationRequest& request = f.notificationCenter->posted.first();
            QCOMPARE(request.content.title, u"ZUVEX AI · пробное уведомление"_s);
            // The test fixes just the prefix, which tells a trial notification from the others;
            // the rest of the identifier is left open.
            QVERIFY(request.identifier.startsWith(u"test-"_s));
        }
    }
};

} // namespace zuvex

QTEST_MAIN(zuvex::SettingsSectionsTest)
#include "tst_settings_sections.moc"
