/*
 * Checks how the models section shows spending and stores provider keys, first through ModelsState
 * alone and then through the section widget with real clicks and keystrokes. Both levels talk to
 * the fixture's console, which records requests and can be told to answer a route with a fault.
 * Tests put stored keys and spending on the fixture's desk before the load or show that is to read
 * them, since a value set later is seen only by a later read. What counts afterwards is both
 * sides: the requests that went out, and the captions, fields and notices left on screen.
 */
#include "App/Cabinet/ModelsSection.h"
#include "App/Cabinet/SectionParts.h"
#include "App/Kit/KitLabel.h"
#include "App/State/ModelsState.h"
#include "AccountFixture.h"
#include "support/TestSupport.h"
#include "tools/console/HttpFault.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using zuvex::console::HttpFault;
using zuvex::console::Response;

namespace zuvex {

namespace {

using Fixture = test::AccountFixture<ModelsSection>;

// With no amount the key is left out of the object instead of being written as null. saveKey
// relies on this for a spend row that has a title and no price.
QJsonObject provider(const QString& name, std::optional<double> amount = std::nullopt)
{
    QJsonObject p{{u"provider"_s, name}, {u"configured"_s, true}, {u"note"_s, u"за месяц"_s}};
    // This asks whether an amount was given, not whether it is non-zero, so an amount of 0 would
    // still be written.
    if (amount)
        p.insert(u"amount"_s, *amount);
    return p;
}

// A count of 0 gives a connected subscription with an empty window list, which saveKey expects to
// stay hidden. A count of 2 gives one that is shown.
QJsonObject chatgpt(int windows)
{
    QJsonArray list;
    // For windows = 2 this yields 18000 seconds at 30 percent and 604800 seconds at 50 percent.
    // Later windows repeat the second length, and the fifth would already stand at 110 percent, so
    // keep the count small.
    for (int i = 0; i < windows; ++i)
        list.append(QJsonObject{{u"seconds"_s, i == 0 ? 18000 : 604800}, {u"usedPercent"_s, 30 + 20 * i}});
    return QJsonObject{{u"connected"_s, true}, {u"plan"_s, u"Plus"_s}, {u"windows"_s, list}, {u"note"_s, QString()}};
}

// The name belongs to the SecretField, while tests need the line edit inside it for typing,
// placeholder and echo mode. The result of find is used unchecked, so the field must exist in the
// section.
QLineEdit* field(const Fixture& f, const QString& name)
{
    return f.find<SecretField>(name)->entry();
}

// Flattens each spend row to one string, so a single comparison covers titles, amounts, the number
// of rows and their order.
QStringList spendRows(const Fixture& f)
{
    QStringList out;
    for (QWidget* row : f.section->findChildren<QWidget*>(u"spendRow"_s)) {
        QString line = row->findChild<KitLabel*>(u"title"_s)->text();
        // The meta label is optional. A row without an amount becomes "GPT (OpenAI)" with no bar,
        // while one with 3.5 becomes "Gemini (Google)|$3.50".
        if (auto* meta = row->findChild<KitLabel*>(u"meta"_s))
            line += u'|' + meta->text();
        out << line;
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data, once per row.
class TestModelsSection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The openai spend row gives way only to a subscription that has windows. A subscription
    // without windows changes nothing, and the remaining providers keep their order.
    void rows_data()
    {
        QTest::addColumn<int>("windows");
        QTest::addColumn<bool>("hasChatgpt");
        QTest::addColumn<bool>("shows");
        QTest::addColumn<QStringList>("providers");
        QTest::newRow("no subscription") << 0 << false << false << QStringList{u"gemini"_s, u"openai"_s, u"other"_s};
        QTest::newRow("subscription without windows") << 0 << true << false
                                                      << QStringList{u"gemini"_s, u"openai"_s, u"other"_s};
        QTest::newRow("subscription with windows") << 2 << true << true << QStringList{u"gemini"_s, u"other"_s};
    }
    void rows()
    {
        QFETCH(int, windows);
        QFETCH(bool, hasChatgpt);
        QFETCH(bool, shows);
        QFETCH(QStringList, providers);
        SpendReport report;
        for (const QString& p : {u"gemini"_s, u"openai"_s, u"other"_s})
            report.spend.append(ProviderSpend{p, true, std::nullopt, QString()});
        // An engaged but empty ChatGPTUsage differs from no usage at all, and the first two data
        // rows show that both leave the openai row in place.
        if (hasChatgpt) {
            report.chatgpt = ChatGPTUsage{};
            for (int i = 0; i < windows; ++i)
                report.chatgpt->windows.append(SubscriptionWindow{double(18000 * (i + 1)), 10, std::nullopt});
        }
        QCOMPARE(ModelsState::showsChatGPT(report), shows);
        QStringList got;
        for (const ProviderSpend& s : ModelsState::spendRows(report))
            got << s.provider;
        QCOMPARE(got, providers);
        // A missing report gives an empty list, so a caller can ask before anything has been read.
        QVERIFY(ModelsState::spendRows(std::nullopt).isEmpty());
    }

    // Only the exact lower-case "openai" gets its own title; every other name, "OpenAI" included,
    // falls back to the Gemini one. Amounts are rounded to two decimals without grouping, so
    // 1234.567 reads $1234.57.
    void texts_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("meta");
        QTest::newRow("openai") << u"openai"_s << 3.5 << u"GPT (OpenAI)"_s << u"$3.50"_s;
        QTest::newRow("gemini") << u"gemini"_s << 0.0 << u"Gemini (Google)"_s << u"$0.00"_s;
        QTest::newRow("any other provider") << u"mistral"_s << 1234.567 << u"Gemini (Google)"_s << u"$1234.57"_s;
        QTest::newRow("case matters") << u"OpenAI"_s << -1.0 << u"Gemini (Google)"_s << QString();
    }
    void texts()
    {
        QFETCH(QString, provider);
        QFETCH(double, amount);
        QFETCH(QString, title);
        QFETCH(QString, meta);
        ProviderSpend s{provider, true, std::nullopt, QString()};
        // A negative amount in the data means none: -1.0 leaves the optional empty and the text
        // must be empty, while 0.0 is a real amount and reads $0.00.
        if (amount >= 0)
            s.amount = amount;
        QCOMPARE(ModelsState::providerTitle(s), title);
        QCOMPARE(ModelsState::amountText(s), meta);
    }

    // ---- the state alone, against the console

    //! Which keys show as stored after the first read; unknown counts as none, and is not reported.
    void stateReadsKeys_data()
    {
        QTest::addColumn<bool>("paired");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<bool>("gemini");
        QTest::addColumn<bool>("openai");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("both stored") << true << false << true << true << u"Gemini — ключ сохранён"_s
                                     << u"•••••••• (пусто — не менять)"_s;
        QTest::newRow("a read that fails") << true << true << false << false << u"Gemini — ключа нет"_s
                                           << u"вставьте ключ"_s;
        QTest::newRow("not paired") << false << false << false << false << u"Gemini — ключа нет"_s
                                    << u"вставьте ключ"_s;
    }
    void stateReadsKeys()
    {
        QFETCH(bool, paired);
        QFETCH(bool, readFails);
        Fixture f(paired);
        // Both keys are stored on the desk in every data row, so an expected false can come only
        // from the failed read or the absent pairing.
        f.desk->gemini = true;
        f.desk->openai = true;
        // The fault has to be in place before load, which makes the one read under test.
        if (readFails)
            f.console.addFault(HttpFault::route("GET", u"/api/old/keys"_s).respond(Response::error(500, u"x"_s)));
        ModelsState state(f.store.get());
        // The state counts as loading from construction on, before load is called and even when
        // not paired.
        QVERIFY(state.loading());
        test::await(state.load());
        QVERIFY(!state.loading());
        // QTEST compares with the data column named in its second argument, which is why these
        // columns are not fetched above.
        QTEST(state.keys().gemini, "gemini");
        QTEST(state.keys().openai, "openai");
        QTEST(state.geminiCaption(), "caption");
        QTEST(state.geminiPlaceholder(), "placeholder");
        QVERIFY(!state.failure());
        // Without pairing, load still ends the loading state but sends no request.
        QCOMPARE(f.requestsTo("GET", u"/api/old/keys"_s).size(), paired ? 1 : 0);
    }

    //! What a save sends and leaves: the typed keys as typed, cleared only once taken.
    void stateSaves_data()
    {
        QTest::addColumn<bool>("paired");
        QTest::addColumn<QString>("gemini");
        QTest::addColumn<QString>("openai");
        QTest::addColumn<QString>("refusal");
        // Undefined here means that no request is expected at all, as opposed to a request with
        // some JSON body.
        QTest::addColumn<QJsonValue>("sent");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("failure");
        QTest::newRow("gemini only") << true << u"AIza"_s << QString() << QString()
                                     << QJsonValue(QJsonObject{{u"gemini"_s, u"AIza"_s}}) << true << QString();
        // The empty gemini field is left out of the body, whereas two spaces count as a key and
        // travel untrimmed.
        QTest::newRow("blanks go as typed") << true << QString() << u"  "_s << QString()
                                            << QJsonValue(QJsonObject{{u"openai"_s, u"  "_s}}) << true << QString();
        // The failure shown is the "message" of the 400 reply, not its "error" code.
        QTest::newRow("refused") << true << u"AIza"_s << QString() << u"Google не принял ключ"_s
                                 << QJsonValue(QJsonObject{{u"gemini"_s, u"AIza"_s}}) << false
                                 << u"Google не принял ключ"_s;
        // Saving without pairing sends nothing and reports nothing: both the saved flag and the
        // failure stay unset.
        QTest::newRow("not paired") << false << u"AIza"_s << QString() << QString()
                                    << QJsonValue(QJsonValue::Undefined) << false << QString();
    }
    void stateSaves()
    {
        QFETCH(bool, paired);
        QFETCH(QString, gemini);
        QFETCH(QString, openai);
        QFETCH(QString, refusal);
        QFETCH(QJsonValue, sent);
        QFETCH(bool, saved);
        QFETCH(QString, failure);
        Fixture f(paired);
        // Only POST is made to fail, so the load that comes first on the same path still succeeds.
        if (!refusal.isEmpty())
            f.console.addFault(HttpFault::route("POST", u"/api/old/keys"_s)
                                   .respond(Response::json(QJsonObject{{u"error"_s, u"bad_key"_s},
                                                                       {u"message"_s, refusal}},
                                                           400)));
        ModelsState state(f.store.get());
        test::await(state.load());
        QVERIFY(!state.canSave());
        state.setGemini(gemini);
        state.setOpenai(openai);
        // One non-empty field is enough, and pairing plays no part: this holds in the unpaired row
        // too.
        QVERIFY(state.canSave());
        test::await(state.save());
        const QList<console::RecordedRequest> posts = f.requestsTo("POST", u"/api/old/keys"_s);
        QCOMPARE(posts.size(), sent.isUndefined() ? 0 : 1);
        if (!posts.isEmpty())
            QCOMPARE(posts.first().json(), sent);
        QCOMPARE(state.saved(), saved);
        QCOMPARE(state.failure(), failure.isEmpty() ? std::nullopt : std::optional<QString>(failure));
        // Taken keys are cleared and read back; anything else keeps what was typed.
        QCOMPARE(state.gemini(), saved ? QString() : gemini);
        QCOMPARE(state.openai(), saved ? QString() : openai);
        // Load reads once and a taken save reads again, which gives 2 for "gemini only", 1 for
        // "refused" and 0 for "not paired".
        QCOMPARE(f.requestsTo("GET", u"/api/old/keys"_s).size(), !paired ? 0 : saved ? 2 : 1);
        // In the "blanks go as typed" row the save succeeds but carried no gemini key, so that key
        // must still show as absent.
        QCOMPARE(state.keys().gemini, saved && !gemini.isEmpty());
        QVERIFY(!state.loading());
    }

    // ---- as the owner uses it, against the console

    void saveKey()
    {
        Fixture f;
        // The subscription is connected but has no windows, so its panel stays hidden and the
        // openai spend row remains listed.
        f.desk->spend = QJsonObject{{u"spend"_s, QJsonArray{provider(u"gemini"_s, 3.5), provider(u"openai"_s)}},
                                    {u"chatgpt"_s, chatgpt(0)}};
        test::OpenedUrls opened;
        f.show();
        QVERIFY(f.settled());
        QVERIFY(!f.visible(u"chatgpt"_s));
        QCOMPARE(spendRows(f), (QStringList{u"Gemini (Google)|$3.50"_s, u"GPT (OpenAI)"_s}));
        QCOMPARE(f.find<KitLabel>(u"geminiCaption"_s)->text(), u"Gemini — ключа нет"_s);
        QCOMPARE(field(f, u"gemini"_s)->placeholderText(), u"вставьте ключ"_s);
        QCOMPARE(field(f, u"gemini"_s)->echoMode(), QLineEdit::Password);
        // The second key's field is hidden while neither key is stored; the test with both keys
        // stored expects it to be visible.
        QVERIFY(!f.visible(u"openaiKey"_s));
        QVERIFY(!f.find<QPushButton>(u"save"_s)->isEnabled());

        QTest::mouseClick(f.find<QPushButton>(u"googlePage"_s), Qt::LeftButton);
        QTest::mouseClick(f.find<QPushButton>(u"openaiPage"_s), Qt::LeftButton);
        // The list is compared in order, so it also proves which button opens which page.
        QCOMPARE(opened.urls, (QList<QUrl>{QUrl(ModelsSection::googlePage), QUrl(ModelsSection::openaiPage)}));

        QTest::keyClicks(field(f, u"gemini"_s), u"AIza-secret"_s);
        QVERIFY(f.find<QPushButton>(u"save"_s)->isEnabled());
        QTest::mouseClick(f.find<QPushButton>(u"save"_s), Qt::LeftButton);
        // The click only starts the save, so the notice is polled for. The settled check after it
        // lets the read that follows the save finish before caption and placeholder are compared.
        QTRY_VERIFY(f.visible(u"saved"_s));
        QVERIFY(f.settled());
        const QList<console::RecordedRequest> sent = f.requestsTo("POST", u"/api/old/keys"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].json(), QJsonValue(QJsonObject{{u"gemini"_s, u"AIza-secret"_s}}));
        QCOMPARE(field(f, u"gemini"_s)->text(), QString());
        QCOMPARE(f.find<KitLabel>(u"geminiCaption"_s)->text(), u"Gemini — ключ сохранён"_s);
        QCOMPARE(field(f, u"gemini"_s)->placeholderText(), u"•••••••• (пусто — не менять)"_s);
        QVERIFY(!f.find<QPushButton>(u"save"_s)->isEnabled());
        f.shot(u"models-dark"_s);
    }

    void subscriptionAndBothKeys()
    {
        Fixture f;
        f.desk->gemini = true;
        f.desk->openai = true;
        // Both providers carry an amount, yet only the gemini row is expected below, because a
        // subscription with windows takes the place of the openai row.
        f.desk->spend = QJsonObject{{u"spend"_s, QJsonArray{provider(u"gemini"_s, 12.25), provider(u"openai"_s, 1)}},
                                    {u"chatgpt"_s, chatgpt(2)}};
        f.show(false, {980, 820});
        QVERIFY(f.settled());
        QVERIFY(f.visible(u"chatgpt"_s));
        QCOMPARE(spendRows(f), QStringList{u"Gemini (Google)|$12.25"_s});
        QVERIFY(f.visible(u"openaiKey"_s));
        QCOMPARE(field(f, u"openai"_s)->placeholderText(), u"•••••••• (пусто — не менять)"_s);
        f.shot(u"models-light"_s);

        // A key of blanks is not empty and goes as typed; the empty field is left out.
        QTest::keyClicks(field(f, u"openai"_s), u"  "_s);
        QTest::mouseClick(f.find<QPushButton>(u"save"_s), Qt::LeftButton);
        // Polled, since the request goes out after the click has returned.
        QTRY_COMPARE(f.requestsTo("POST", u"/api/old/keys"_s).size(), 1);
        QCOMPARE(f.requestsTo("POST", u"/api/old/keys"_s).at(0).json(),
                 QJsonValue(QJsonObject{{u"openai"_s, u"  "_s}}));
    }

    void refusedSave()
    {
        Fixture f;
        f.show();
        QVERIFY(f.settled());
        // This save is meant to succeed: it puts the saved notice on screen, so the refused save
        // further down can be seen to take it away.
        QTest::keyClicks(field(f, u"gemini"_s), u"first"_s);
        QTest::mouseClick(f.find<QPushButton>(u"save"_s), Qt::LeftButton);
        QTRY_VERIFY(f.visible(u"saved"_s));
        QVERIFY(f.settled());

        // Added only now, because the same fault set at the start would have refused the first
        // save as well.
        f.console.addFault(HttpFault::route("POST", u"/api/old/keys"_s)
                               .respond(Response::json(QJsonObject{{u"error"_s, u"bad_key"_s},
                                                                   {u"message"_s, u"Google не принял ключ"_s}},
                                                       400)));
        // Taken after settling, so it already includes the read made after the first save. A
        // refused save must add none.
        const qsizetype reads = f.requestsTo("GET", u"/api/old/keys"_s).size();
        QTest::keyClicks(field(f, u"gemini"_s), u"second"_s);
        QTest::mouseClick(f.find<QPushButton>(u"save"_s), Qt::LeftButton);
        QTRY_VERIFY(f.visible(u"failure"_s));
        QCOMPARE(f.find<KitLabel>(u"failure"_s)->text(), u"Google не принял ключ"_s);
        QVERIFY(!f.visible(u"saved"_s));
        QCOMPARE(field(f, u"gemini"_s)->text(), u"second"_s);
        QCOMPARE(f.requestsTo("GET", u"/api/old/keys"_s).size(), reads);
    }

    void spendFollowsTheStore()
    {
        Fixture f;
        f.show();
        QVERIFY(f.settled());
        QVERIFY(spendRows(f).isEmpty());
        f.desk->spend = QJsonObject{{u"spend"_s, QJsonArray{provider(u"gemini"_s, 2)}}};
        // The section is neither rebuilt nor shown again: refreshing the store's usage alone has
        // to bring the new row in, with 2 shown as $2.00.
        test::await(f.store->refreshUsage(false));
        QCOMPARE(spendRows(f), QStringList{u"Gemini (Google)|$2.00"_s});
    }

    void failedKeysRead()
    {
        Fixture f;
        // The desk holds both keys, so the "no key" caption and the hidden openai field below
        // result from the failed read, which is not reported either.
        f.desk->gemini = true;
        f.desk->openai = true;
        f.console.addFault(HttpFault::route("GET", u"/api/old/keys"_s).respond(Response::error(500, u"x"_s)));
        f.show();
        QVERIFY(f.settled());
        QCOMPARE(f.find<KitLabel>(u"geminiCaption"_s)->text(), u"Gemini — ключа нет"_s);
        QVERIFY(!f.visible(u"openaiKey"_s));
        QVERIFY(!f.visible(u"failure"_s));
    }

    void notPaired()
    {
        Fixture f(false);
        f.show();
        QVERIFY(f.settled());
        QTest::keyClicks(field(f, u"gemini"_s), u"typed"_s);
        QTest::mouseClick(f.find<QPushButton>(u"save"_s), Qt::LeftButton);
        // Lets events queued by the click run before the checks that nothing came of it.
        QCoreApplication::processEvents();
        QCOMPARE(field(f, u"gemini"_s)->text(), u"typed"_s);
        QVERIFY(!f.visible(u"saved"_s));
        // Looks at the whole console rather than the keys route, so a request to any path would
        // fail the test.
        QVERIFY(f.console.requests().isEmpty());
    }
};

} // namespace zuvex

// Supplies main() with an application object. The moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(zuvex::TestModelsSection)
#include "tst_models_section.moc"
