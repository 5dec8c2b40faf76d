/*
 * Checks the billing section in two ways: its static helpers planLine and payPage run through
 * tables of inputs, and the whole widget runs against a console whose desk holds the billing
 * answers. A console test fills the desk first, then shows the section and waits for settled(),
 * because the replies arrive through the event loop. After that it reads widgets by object name
 * and counts the requests the console recorded. Clicks on plan rows and on the payment button go
 * through a confirm dialog, so those tests poll until the dialog, the new text or the failure
 * appears.
 */
#include "App/Cabinet/BillingSection.h"
#include "App/Kit/HelpMark.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/SectionPieces.h"
#include "AccountFixture.h"
#include "App/Platform/Preferences.h"
#include "App/Settings/SettingsWindow.h"
#include "tools/console/HttpFault.h"
#include "support/LookScope.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;
using zuvex::console::AccountDesk;
using zuvex::console::HttpFault;
using zuvex::console::Response;

namespace zuvex {

namespace {

using Fixture = test::AccountFixture<BillingSection>;

// A status reply for a paid plan. daysLeft comes as its own number, so the expected "осталось 26
// дн." does not change with the day the test runs. The tests set it on the desk before showing the
// section, and some change it further.
QJsonObject paidStatus()
{
    return QJsonObject{{u"plan"_s, u"Профи"_s},          {u"planId"_s, u"pro"_s},       {u"price"_s, 1990},
                       {u"paidUntil"_s, u"2027-01-14"_s}, {u"daysLeft"_s, 26},          {u"blocked"_s, false},
                       {u"trustPending"_s, false},        {u"onTrial"_s, false},        {u"payUrl"_s, u"https://pay.example.com/z"_s}};
}

// The first argument is the plan's id, which desk->current and the switch request use; the second
// is the title, which rows() and chooseButton() use. The third plan leaves out its description and
// feature list, so a row with nothing but title and price gets built too.
QJsonArray threePlans()
{
    return QJsonArray{AccountDesk::plan(u"start"_s, u"Старт"_s, 990, u"Один проект."_s, QJsonArray{u"1 проект"_s}),
                      AccountDesk::plan(u"pro"_s, u"Профи"_s, 1990, u"Для постоянной работы."_s,
                                        QJsonArray{u"Расписания"_s, u"Отчёты"_s}),
                      AccountDesk::plan(u"team"_s, u"Команда"_s, 4990)};
}

//! The rows as shown: title, and "ваш тариф" or "Перейти".
QStringList rows(const Fixture& f)
{
    // Visibility is asked relative to the section, so the answer does not depend on whether the
    // section's own window is on screen.
    QStringList out;
    for (QWidget* row : f.section->findChildren<QWidget*>(u"planRow"_s)) {
        if (!row->isVisibleTo(f.section.get()))
            continue;
        const QString title = row->findChild<KitLabel*>(u"planTitle"_s)->text();
        // The presence of a planChosen label is what marks the current plan; for a row without one
        // the move text is written. With pro current the middle entry reads "Профи: ваш тариф".
        out << title + (row->findChild<KitLabel*>(u"planChosen"_s) ? u": ваш тариф"_s : u": Перейти"_s);
    }
    return out;
}

// Finds the button by the plan's visible title. The result is null when no visible row has that
// title, and also when the row has no planChoose button. Callers look it up again before each
// click instead of keeping the pointer across a plan change.
QPushButton* chooseButton(const Fixture& f, const QString& title)
{
    for (QWidget* row : f.section->findChildren<QWidget*>(u"planRow"_s))
        if (row->isVisibleTo(f.section.get()) && row->findChild<KitLabel*>(u"planTitle"_s)->text() == title)
            return row->findChild<QPushButton*>(u"planChoose"_s);
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in order of declaration and feeds a slot from the one with the
// same name plus _data. Tests that talk to the console make their own Fixture, so desk contents,
// faults and recorded requests start fresh; the default locale set in initTestCase is shared by
// the whole run.
class TestBillingSection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected texts hold Russian number grouping, so the default locale is fixed before any
    // test formats a price. Without this the result would follow the settings of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // A null plan and a price of -1 mean that the field is left unset in BillingStatus. Zero is a
    // real price and must still be printed, as the last row checks.
    void planLine_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<qint64>("price");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no plan") << QString() << qint64(-1) << u"Тариф не выбран"_s;
        // A price without a plan is ignored: the line reads the same as with neither.
        QTest::newRow("no plan, a price") << QString() << qint64(990) << u"Тариф не выбран"_s;
        QTest::newRow("no price") << u"Профи"_s << qint64(-1) << u"Профи"_s;
        QTest::newRow("grouped price") << u"Профи"_s << qint64(1990) << u"Профи · 1\u00a0990 ₽ в месяц"_s;
        QTest::newRow("small price") << u"Старт"_s << qint64(0) << u"Старт · 0 ₽ в месяц"_s;
    }
    void planLine()
    {
        QFETCH(QString, plan);
        QFETCH(qint64, price);
        QFETCH(QString, expected);
        BillingStatus s;
        if (!plan.isNull())
            s.plan = plan;
        // Leaves the price unset for -1, while 0 passes the test and is stored.
        if (price >= 0)
            s.price = price;
        QCOMPARE(BillingSection::planLine(s), expected);
    }

    // The rule under test: a page is offered only for an http or https address that has a host.
    // The other rows are refused for their scheme, for the missing host, or because the text is no
    // web address at all.
    void payPage_data()
    {
        QTest::addColumn<QString>("payUrl");
        QTest::addColumn<bool>("opens");
        QTest::newRow("absent") << QString() << false;
        QTest::newRow("https") << u"https://pay.example.com/z?id=7"_s << true;
        QTest::newRow("http") << u"http://pay.example.com/"_s << true;
        // Schemes are case-insensitive, and QUrl turns them to lower case when it parses, so this
        // counts as https.
        QTest::newRow("upper-case scheme") << u"HTTPS://pay.example.com/"_s << true;
        QTest::newRow("script") << u"javascript:alert(1)"_s << false;
        QTest::newRow("local file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("other scheme") << u"ftp://pay.example.com/"_s << false;
        QTest::newRow("mail") << u"mailto:pay@example.com"_s << false;
        QTest::newRow("no host") << u"https://"_s << false;
        QTest::newRow("not an address") << u"оплата по счёту"_s << false;
        QTest::newRow("empty") << u""_s << false;
    }
    void payPage()
    {
        QFETCH(QString, payUrl);
        QFETCH(bool, opens);
        BillingStatus s;
        s.plan = u"Профи"_s;
        if (!payUrl.isNull())
            s.payUrl = payUrl;
        // Only whether there is a page is compared here; statusAndPlans checks the address that
        // really opens.
        QCOMPARE(BillingSection::payPage(s).has_value(), opens);
    }

    // ---- as the owner uses it, against the console

    void noBilling()
    {
        Fixture f; // the desk has no billing: 404
        f.show();
        QVERIFY(f.settled());
        // A 404 means that this cabinet has no billing. It is not an error, so the failure line
        // stays hidden, unlike the 502 in failedStatus.
        QVERIFY(!f.section->billing());
        QVERIFY(!f.visible(u"statusCard"_s));
        QVERIFY(!f.visible(u"planRow"_s));
        QVERIFY(!f.visible(u"failure"_s));
        // The status is read once, and its 404 ends the loading: the plan list is not asked for.
        QCOMPARE(f.requestsTo("GET", u"/api/billing"_s).size(), 1);
        QVERIFY(f.requestsTo("GET", u"/api/billing/plans"_s).isEmpty());
    }

    // Every state says what it is: a lead in the section's words, never a blank page.
    void everyStateHasALead_data()
    {
        QTest::addColumn<bool>("paired");
        QTest::addColumn<bool>("billing");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QString>("hidden");
        // The last column names the lead that must not be visible in that state: statusLead where
        // there is no status to show, noStatusLead where there is one.
        QTest::newRow("no billing on the console")
            << true << false << u"Этот кабинет вне подписки: сервер не ведёт для него тариф, платить здесь не за что."_s
            << u"statusLead"_s;
        // The desk does have billing here, so the text must come from the missing pairing and not
        // from a reply.
        QTest::newRow("device not paired")
            << false << true << u"Тариф и оплата появятся здесь, когда устройство войдёт на сервер."_s << u"statusLead"_s;
        QTest::newRow("status")
            << true << true
            << u"Тариф, срок оплаты и сверку платежа ведёт сервер, и только он решает, что будет, когда оплаченный срок "
               u"выйдет."_s
            << u"noStatusLead"_s;
    }
    void everyStateHasALead()
    {
        QFETCH(bool, paired);
        QFETCH(bool, billing);
        QFETCH(QString, lead);
        QFETCH(QString, hidden);
        Fixture f(paired);
        // Left unset, the desk answers 404, which is the first row's case.
        if (billing)
            f.desk->billing = paidStatus();
        f.show();
        QVERIFY(f.settled());
        QStringList shown;
        // Collects leads by type and not by name, so the comparison with a one-item list also
        // fails if a second lead shows up beside the right one.
        for (SectionLead* l : f.section->findChildren<SectionLead*>())
            if (l->isVisibleTo(f.section.get()))
                shown << l->label()->text();
        QCOMPARE(shown, QStringList{lead});
        QVERIFY(!f.visible(hidden));
    }

    void statusAndPlans()
    {
        Fixture f;
        f.desk->billing = paidStatus();
        f.desk->plans = threePlans();
        f.desk->current = u"pro"_s;
        // Has to exist before the click on pay, as it collects the addresses that the section
        // opens.
        test::OpenedUrls opened;
        f.show();
        QVERIFY(f.settled());
        QCOMPARE(f.find<KitLabel>(u"planLine"_s)->text(), u"Профи · 1\u00a0990 ₽ в месяц"_s);
        // The date 2027-01-14 from the reply is shown as day, month, year, and the days are taken
        // from daysLeft.
        QCOMPARE(f.find<KitLabel>(u"summary"_s)->text(), u"оплачено до 14.01.2027 · осталось 26 дн."_s);
        QVERIFY(f.visible(u"pay"_s));
        QCOMPARE(f.find<QPushButton>(u"declare"_s)->text(), u"Я оплатил"_s);
        QVERIFY(f.find<QPushButton>(u"declare"_s)->isEnabled());
        QVERIFY(f.visible(u"plansTitle"_s));
        QCOMPARE(rows(f), (QStringList{u"Старт: Перейти"_s, u"Профи: ваш тариф"_s, u"Команда: Перейти"_s}));
        f.shot(u"billing-dark"_s);

        QTest::mouseClick(f.find<QPushButton>(u"pay"_s), Qt::LeftButton);
        // Comparing the whole list proves that one click opens one page, and that it is the payUrl
        // from the status.
        QCOMPARE(opened.urls, QList<QUrl>{QUrl(u"https://pay.example.com/z"_s)});
    }

    // Saves a picture of the light look with little time left. The only check is that loading
    // settles.
    void looks()
    {
        Fixture f;
        f.desk->billing = paidStatus();
        // insert replaces the value under an existing key, so daysLeft goes from 26 to 3 and the
        // rest of the reply stays.
        f.desk->billing->insert(u"daysLeft"_s, 3);
        f.desk->plans = threePlans();
        f.desk->current = u"pro"_s;
        f.show(false, {980, 760});
        QVERIFY(f.settled());
        f.shot(u"billing-light"_s);
    }

    void switchPlan()
    {
        Fixture f;
        f.desk->billing = paidStatus();
        f.desk->plans = threePlans();
        f.desk->current = u"pro"_s;
        f.show();
        QVERIFY(f.settled());

        // Cancelling sends nothing.
        QTest::mouseClick(chooseButton(f, u"Команда"_s), Qt::LeftButton);
        // The dialog is polled for, since it need not exist yet when mouseClick returns. The same
        // holds for its closing below.
        QTRY_VERIFY(f.dialog(u"switchConfirm"_s));
        QTest::mouseClick(f.dialog(u"switchConfirm"_s)->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.dialog(u"switchConfirm"_s));
        QVERIFY(f.requestsTo("POST", u"/api/billing/plan"_s).isEmpty());

        QTest::mouseClick(chooseButton(f, u"Команда"_s), Qt::LeftButton);
        QTRY_VERIFY(f.dialog(u"switchConfirm"_s));
        QTest::mouseClick(f.dialog(u"switchConfirm"_s)->confirmButton(), Qt::LeftButton);
        // The request and the redraw run through the event loop, so this wait has to come first.
        // Once the mark has moved to the third row, the request and the plan line can be compared
        // directly.
        QTRY_COMPARE(rows(f), (QStringList{u"Старт: Перейти"_s, u"Профи: Перейти"_s, u"Команда: ваш тариф"_s}));
        const QList<console::RecordedRequest> sent = f.requestsTo("POST", u"/api/billing/plan"_s);
        QCOMPARE(sent.size(), 1);
        // The body carries the plan's id, team, and not the title on the row.
        QCOMPARE(sent[0].json(), QJsonValue(QJsonObject{{u"plan"_s, u"team"_s}}));
        QCOMPARE(f.find<KitLabel>(u"planLine"_s)->text(), u"Команда · 4\u00a0990 ₽ в месяц"_s);
        QVERIFY(!f.dialog(u"switchConfirm"_s));
    }

    void switchRefused()
    {
        Fixture f;
        f.desk->billing = paidStatus();
        f.desk->plans = threePlans();
        f.desk->current = u"pro"_s;
        f.show();
        QVERIFY(f.settled());
        // Added only after the first load has settled, and for the POST route alone, so status and
        // plans are already on screen when the switch is refused.
        f.console.addFault(HttpFault::route("POST", u"/api/billing/plan"_s)
                               .respond(Response::json(QJsonObject{{u"error"_s, u"billing_down"_s},
                                                                   {u"message"_s, u"Платёжная система недоступна"_s}},
                                                       503)));
        // Taken before the click, to show below that a refused switch does not read the status
        // again.
        const qsizetype reads = f.requestsTo("GET", u"/api/billing"_s).size();
        QTest::mouseClick(chooseButton(f, u"Старт"_s), Qt::LeftButton);
        QTRY_VERIFY(f.dialog(u"switchConfirm"_s));
        QTest::mouseClick(f.dialog(u"switchConfirm"_s)->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(f.visible(u"failure"_s));
        // The reply's message field is what the user sees, not its error code billing_down or the
        // HTTP status.
        QCOMPARE(f.find<KitLabel>(u"failure"_s)->text(), u"Платёжная система недоступна"_s);
        QCOMPARE(rows(f), (QStringList{u"Старт: Перейти"_s, u"Профи: ваш тариф"_s, u"Команда: Перейти"_s}));
        QCOMPARE(f.requestsTo("GET", u"/api/billing"_s).size(), reads);
        QVERIFY(!f.dialog(u"switchConfirm"_s));

        // The next attempt clears the old text before it asks.
        f.console.clearFaults();
        QTest::mouseClick(chooseButton(f, u"Старт"_s), Qt::LeftButton);
        QTRY_VERIFY(f.dialog(u"switchConfirm"_s));
        QTest::mouseClick(f.dialog(u"switchConfirm"_s)->confirmButton(), Qt::LeftButton);
        // value(0) gives an empty string for an empty list, so the poll simply goes on if no row
        // is visible at that moment.
        QTRY_COMPARE(rows(f).value(0), u"Старт: ваш тариф"_s);
        QVERIFY(!f.visible(u"failure"_s));
    }

    void declarePayment()
    {
        Fixture f;
        f.desk->billing = paidStatus();
        f.desk->plans = threePlans();
        f.show();
        QVERIFY(f.settled());
        // No current plan: every row offers a move.
        QCOMPARE(rows(f), (QStringList{u"Старт: Перейти"_s, u"Профи: Перейти"_s, u"Команда: Перейти"_s}));

        QTest::mouseClick(f.find<QPushButton>(u"declare"_s), Qt::LeftButton);
        QTRY_VERIFY(f.dialog(u"declareConfirm"_s));
        // Checks that the label exists before the next line dereferences it.
        QVERIFY(f.dialog(u"declareConfirm"_s)->findChild<QLabel*>(u"confirmMessage"_s));
        QCOMPARE(f.dialog(u"declareConfirm"_s)->findChild<QLabel*>(u"confirmMessage"_s)->text(),
                 u"Сервер получит отметку об оплате и сверит её с платежом. Пока идёт сверка, отмечать ещё раз не "
                 u"нужно."_s);
        QTest::mouseClick(f.dialog(u"declareConfirm"_s)->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.dialog(u"declareConfirm"_s));
        QVERIFY(f.requestsTo("POST", u"/api/billing/paid"_s).isEmpty());

        QTest::mouseClick(f.find<QPushButton>(u"declare"_s), Qt::LeftButton);
        QTRY_VERIFY(f.dialog(u"declareConfirm"_s));
        QTest::mouseClick(f.dialog(u"declareConfirm"_s)->confirmButton(), Qt::LeftButton);
        // The new button text marks the end of the round trip; the checks that follow rely on it.
        // From here the button is disabled, so the payment cannot be declared a second time while
        // it is being checked.
        QTRY_COMPARE(f.find<QPushButton>(u"declare"_s)->text(), u"Оплата уже заявлена"_s);
        QVERIFY(!f.find<QPushButton>(u"declare"_s)->isEnabled());
        QCOMPARE(f.find<KitLabel>(u"summary"_s)->text(), u"оплата на сверке"_s);
        QCOMPARE(f.requestsTo("POST", u"/api/billing/paid"_s).size(), 1);
        // The declaration is a bare POST: it carries no sum and no plan.
        QVERIFY(f.requestsTo("POST", u"/api/billing/paid"_s).at(0).body.isEmpty());
    }

    void statusWithoutPlan()
    {
        Fixture f;
        // The reply has no plan, price, paidUntil or daysLeft. The section must still show its
        // status texts, but it hides the button that declares a payment.
        f.desk->billing = QJsonObject{{u"blocked"_s, false},
                                      {u"trustPending"_s, false},
                                      {u"onTrial"_s, false},
                                      {u"payUrl"_s, u"javascript:alert(1)"_s}};
        f.show();
        QVERIFY(f.settled());
        QCOMPARE(f.find<KitLabel>(u"planLine"_s)->text(), u"Тариф не выбран"_s);
        QCOMPARE(f.find<KitLabel>(u"summary"_s)->text(), u"тариф не выбран"_s);
        QVERIFY(!f.visible(u"declare"_s));
        QVERIFY(!f.visible(u"pay"_s)); // only http and https pages open
        QVERIFY(!f.visible(u"plansTitle"_s)); // an empty plan list
    }

    void failedPlansKeepStatus()
    {
        Fixture f;
        f.desk->billing = paidStatus();
        // Only the plan list fails. The status read before it succeeds, so the card must stay
        // visible beside the failure text.
        f.console.addFault(HttpFault::route("GET", u"/api/billing/plans"_s).respond(Response::error(500, u"x"_s)));
        f.show();
        QVERIFY(f.settled());
        QVERIFY(f.visible(u"statusCard"_s));
        QVERIFY(f.visible(u"failure"_s));
        QCOMPARE(f.find<KitLabel>(u"failure"_s)->text(), u"x"_s);
        QVERIFY(f.section->plans().isEmpty());
    }

    void failedStatus()
    {
        Fixture f;
        // The error carries no message, so the section makes its own text from the status code. In
        // failedPlansKeepStatus the server's "x" is shown as it came.
        f.console.addFault(HttpFault::route("GET", u"/api/billing"_s).respond(Response::error(502, QString())));
        f.show();
        QVERIFY(f.settled());
        QVERIFY(!f.visible(u"statusCard"_s));
        QCOMPARE(f.find<KitLabel>(u"failure"_s)->text(), u"Сервер ответил 502"_s);
    }

    void inTheCabinetWindow()
    {
        // The window opens on the section a caller names, as the plan badge does.
        for (const bool dark : {true, false}) {
            // Supplies the console, the desk and the store only. The fixture's own section is not
            // shown here; the one under test is made by the window's factory.
            Fixture f;
            f.desk->billing = paidStatus();
            f.desk->plans = threePlans();
            f.desk->current = u"start"_s;
            // Declared before the window, which holds a raw pointer to it: locals are destroyed in
            // reverse order, so the preferences outlive the window.
            const std::unique_ptr<Preferences> preferences = Preferences::inMemory();
            // Must be set before the window is shown, as the stored section name decides where it
            // opens. No select() call follows.
            preferences->setString(u"zuvex.settings.section"_s, u"plan"_s);
            SettingsWindow window(f.store.get(), preferences.get());
            window.setFactory(SettingsWindow::Section::plan,
                              [&f](QWidget* parent) { return new BillingSection(f.store.get(), parent); });
            test::useLook(dark ? Appearance::dark : Appearance::light);
            window.resize(SettingsWindow::defaultSize);
            window.show();
            auto* section = qobject_cast<BillingSection*>(window.sectionView(SettingsWindow::Section::plan));
            QVERIFY(section);
            QTRY_VERIFY(!section->loading());
            // findChild returns null until the plans have arrived, so the first half of the
            // condition guards the second on each poll.
            QTRY_VERIFY(section->findChild<QWidget*>(u"planRow"_s)
                        && section->findChild<QWidget*>(u"planRow"_s)->isVisibleTo(&window));
            // The section has no help text: its header has no mark that would open an empty card.
            QVERIFY(!window.findChild<HelpMark*>(u"headerHelp"_s));
            test::saveShot(&window, dark ? u"billing-window-dark"_s : u"billing-window-light"_s);
        }
    }

    void notPaired()
    {
        // The argument is whether the device is paired. Billing is set on the desk all the same,
        // to show that an unpaired section sends no request instead of getting an empty answer.
        Fixture f(false);
        f.desk->billing = paidStatus();
        f.show();
        QVERIFY(f.settled());
        QVERIFY(!f.section->billing());
        QVERIFY(!f.visible(u"statusCard"_s));
        QVERIFY(f.console.requests().isEmpty());
    }
};

} // namespace zuvex

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included at the end,
// after the class.
QTEST_MAIN(zuvex::TestBillingSection)
#include "tst_billing_section.moc"
