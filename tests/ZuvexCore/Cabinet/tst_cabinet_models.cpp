/*
 * Checks how the cabinet models are read from JSON, written back to it and turned into short
 * Russian texts. JSON text is decoded into a model, its fields or derived texts are compared, and
 * for many models the result is encoded and decoded again to show that nothing was lost. Bad input
 * is judged by the error text, which names the path to the offending value, as in "[0].url:
 * missing". Table-driven tests take their rows from a slot with the suffix _data. Two things are
 * process-wide: the default locale, set before the first test, and the TZ variable, which one test
 * changes for a single call.
 */
#include "ZuvexCore/Cabinet/BillingStatus.h"
#include "ZuvexCore/Cabinet/InboxEntry.h"

#include <QSet>
#include "ZuvexCore/Cabinet/NowSnapshot.h"
#include "ZuvexCore/Cabinet/SpendReport.h"
#include "ZuvexCore/Cabinet/StudioSeries.h"
#include "ZuvexCore/Cabinet/TwoFactorStatus.h"

#include "ModelText.h"

#include <QJsonObject>
#include <QLocale>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using namespace zuvex;
using zuvex::test::decodeText;
using zuvex::test::decodeTextFailure;

// Makes the enum known to QMetaType, through which addColumn and QFETCH carry the level column of
// billingState. It has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(BillingStatus::Level)

class tst_cabinet_models : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before the first test. Russian locale formatting groups digits, so
    // expected texts such as "3000 дн." also show that the models print plain, ungrouped numbers.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Qt Test pairs the slots by name: the _data slot fills a table, then the slot without the
    // suffix runs once per row. Renaming one of a pair without the other breaks the link.
    void inboxEntryKeys_data();
    void inboxEntryKeys();
    void inboxEntryFailures_data();
    void inboxEntryFailures();
    void inboxEntryRoundTrip();
    void studioSeries();

    void windowTitle_data();
    void windowTitle();
    void spendReport();
    void subscriptionLabel();

    void billingState_data();
    void billingState();
    void billingDay_data();
    void billingDay();
    void billingDecoding();

    void twoFactor();
    void nowSnapshot();
};

void tst_cabinet_models::inboxEntryKeys_data()
{
    // The order of the columns is the order in which the rows below stream their values, and the
    // types must match exactly: hence qint64(0) and 0.0 rather than a bare 0.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isDir");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<double>("updatedAt");

    // The name is enough to decode an entry. The path then falls back to the name, and the absent
    // flag, size and time read as false, 0 and 0.0.
    QTest::newRow("name only") << R"({"name":"a.txt"})"_ba << u"a.txt"_s << false << qint64(0) << 0.0;
    QTest::newRow("rel wins over path") << R"({"name":"a","rel":"x/a","path":"y/a"})"_ba << u"x/a"_s << false
                                        << qint64(0) << 0.0;
    // A null key counts as absent, so the search goes on from rel to path, and in the next row on
    // to name.
    QTest::newRow("null rel reads path") << R"({"name":"a","rel":null,"path":"y/a"})"_ba << u"y/a"_s << false
                                         << qint64(0) << 0.0;
    QTest::newRow("both null: name") << R"({"name":"a","rel":null,"path":null})"_ba << u"a"_s << false << qint64(0)
                                     << 0.0;
    // The choice between the two keys goes by presence, not by truth: a dir of false is an answer,
    // and the true under isDir is not consulted.
    QTest::newRow("dir wins over isDir") << R"({"name":"a","dir":false,"isDir":true})"_ba << u"a"_s << false
                                         << qint64(0) << 0.0;
    QTest::newRow("isDir alone") << R"({"name":"a","isDir":true})"_ba << u"a"_s << true << qint64(0) << 0.0;
    // Once rel has given the path, the path key is not even checked for type, so the number 5 does
    // no harm here. Without rel a wrong path is an error, as the failure table shows.
    QTest::newRow("wrong path ignored under rel") << R"({"name":"a","rel":"r","path":5})"_ba << u"r"_s << false
                                                  << qint64(0) << 0.0;
    // The size is an integer and drops its fraction, 1536.9 becoming 1536, while updatedAt is a
    // double and keeps its .5.
    QTest::newRow("fraction truncated") << R"({"name":"a","size":1536.9,"updatedAt":1700000000000.5})"_ba << u"a"_s
                                        << false << qint64(1536) << 1700000000000.5;
    // Tells truncation from rounding down: -2.7 must become -2, where a floor would give -3.
    QTest::newRow("negative fraction toward zero") << R"({"name":"a","size":-2.7})"_ba << u"a"_s << false
                                                   << qint64(-2) << 0.0;
}

void tst_cabinet_models::inboxEntryKeys()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, path);
    QFETCH(bool, isDir);
    QFETCH(qint64, size);
    QFETCH(double, updatedAt);
    const auto entry = json::decode<InboxEntry>(test::parseJson(json));
    QCOMPARE(entry.path, path);
    // The id is the resolved path, so it follows the same fallback from rel to path to name.
    QCOMPARE(entry.id(), path);
    QCOMPARE(entry.isDir, isDir);
    QCOMPARE(entry.size, size);
    QCOMPARE(entry.updatedAt, updatedAt);
}

void tst_cabinet_models::inboxEntryFailures_data()
{
    // The error column holds just the end of the message. The test wraps single objects in a list,
    // which puts an index in front of the path.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");

    QTest::newRow("no name") << R"({"rel":"a"})"_ba << u"name: missing"_s;
    // Null stands for absent in the optional keys, but a required name reports it as a wrong type
    // and not as missing.
    QTest::newRow("null name") << R"({"name":null})"_ba << u"name: expected a string"_s;
    // The fallback to path covers an absent or null rel only. A rel of the wrong type fails at
    // once, even with a usable path beside it.
    QTest::newRow("wrong rel beats sound path") << R"({"name":"a","rel":1,"path":"p"})"_ba
                                                << u"rel: expected a string"_s;
    QTest::newRow("wrong path without rel") << R"({"name":"a","path":true})"_ba << u"path: expected a string"_s;
    QTest::newRow("wrong dir") << R"({"name":"a","dir":"yes"})"_ba << u"dir: expected a bool"_s;
    QTest::newRow("size as digits") << R"({"name":"a","size":"1536"})"_ba << u"size: expected a number"_s;
    // 1e30 is a valid JSON number but lies far above the qint64 maximum of about 9.2e18, so it has
    // to be refused before the conversion to an integer.
    QTest::newRow("size past 64 bits") << R"({"name":"a","size":1e30})"_ba << u"size: integer out of range"_s;
    QTest::newRow("updatedAt text") << R"({"name":"a","updatedAt":"now"})"_ba << u"updatedAt: expected a number"_s;
    QTest::newRow("in a list") << R"([{"name":"a"},{"name":2}])"_ba << u"[1].name: expected a string"_s;
}

void tst_cabinet_models::inboxEntryFailures()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    try {
        // Rows that hold one object become a list of one, so the same decode call serves them and
        // the row that is already a list. Its index 1 shows that the path names the failing
        // element, not the first one.
        json::decode<QList<InboxEntry>>(test::parseJson(json.startsWith('[') ? json : '[' + json + ']'));
        // Reached only if decoding did not throw. QFAIL records the failure and returns from the
        // function.
        QFAIL("decoded");
    } catch (const JsonDecodeError& e) {
        QVERIFY2(e.text().endsWith(error), qPrintable(e.text()));
    }
}

void tst_cabinet_models::inboxEntryRoundTrip()
{
    // The size is 2^53 - 1, the top of the range in which a double holds each integer exactly. The
    // name carries Cyrillic, a space and an ampersand to show that they survive the trip.
    const InboxEntry entry{u"Отчёт & план.pdf"_s, u"docs/Отчёт & план.pdf"_s, true, 9007199254740991, 1.7e12};
    const QJsonObject encoded = json::encode(entry).toObject();
    // QJsonObject returns its keys sorted, so this checks which names are written (rel and dir,
    // not path and isDir) but says nothing of their order. The byte comparison below does that.
    QCOMPARE(encoded.keys(), (QStringList{u"dir"_s, u"name"_s, u"rel"_s, u"size"_s, u"updatedAt"_s}));
    QCOMPARE(encoded.value("rel"_L1).toString(), entry.path);
    QCOMPARE(encoded.value("dir"_L1).toBool(), true);
    QCOMPARE(json::decode<InboxEntry>(encoded), entry);
    // Written in the order of its fields, as every model is.
    const QByteArray written = R"({"name":"a","rel":"d/a","dir":false,"size":2,"updatedAt":5})";
    // Comparing bytes fixes the key order and the number format as well: the double 5 is written
    // as 5, with no decimal point.
    QCOMPARE(json::encodeBytes(InboxEntry{u"a"_s, u"d/a"_s, false, 2, 5}), written);

    InboxEntry other = entry;
    // One millisecond is enough to make two entries differ, which shows that equality looks beyond
    // the id.
    other.updatedAt = 1.7e12 + 1;
    QVERIFY(other != entry);
    // Three values go in and two stay, because the repeated entry is dropped. This needs the hash
    // to agree with operator==.
    QCOMPARE((QSet<InboxEntry>{entry, other, entry}).size(), 2);
}

void tst_cabinet_models::studioSeries()
{
    // The unknown key "extra" is ignored rather than refused, so a sender can add keys without
    // breaking the decoder.
    const auto gallery = decodeText<QList<StudioSeries>>(
        R"([{"name":"s1","prompt":"кот","shots":["a.png","b.png"],"count":2,"updatedAt":5,"url":"/s/1","extra":1}])");
    QCOMPARE(gallery.size(), 1);
    QCOMPARE(gallery[0].id(), u"s1"_s);
    QCOMPARE(gallery[0].shots, (QList<QString>{u"a.png"_s, u"b.png"_s}));
    QCOMPARE(json::decode<StudioSeries>(json::encode(gallery[0])), gallery[0]);

    StudioSeries swapped = gallery[0];
    // The same shots in another order make a different series, so the list must be compared as a
    // sequence and not as a set.
    swapped.shots = {u"b.png"_s, u"a.png"_s};
    QVERIFY(swapped != gallery[0]);

    // An empty prompt, an empty list and zeros are accepted as present values. What fails is the
    // absent key.
    QCOMPARE(decodeTextFailure<QList<StudioSeries>>(
                 R"([{"name":"s1","prompt":"","shots":[],"count":0,"updatedAt":0}])"),
             u"[0].url: missing"_s);
    QCOMPARE(decodeTextFailure<QList<StudioSeries>>(R"([{"name":"s1","prompt":"","shots":[],"updatedAt":0,"url":""}])"),
             u"[0].count: missing"_s);
}

void tst_cabinet_models::windowTitle_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("title");

    // Titles go by bands of length, not exact lengths: from 500000 seconds up it is a week, and
    // from 10000 up to that the five-hour window. A day of 86400 seconds therefore gets the
    // five-hour title too.
    QTest::newRow("week") << 604800.0 << u"Неделя"_s;
    QTest::newRow("500000") << 500000.0 << u"Неделя"_s;
    QTest::newRow("499999") << 499999.0 << u"Окно 5 часов"_s;
    QTest::newRow("day") << 86400.0 << u"Окно 5 часов"_s;
    QTest::newRow("five hours") << 18000.0 << u"Окно 5 часов"_s;
    QTest::newRow("10000") << 10000.0 << u"Окно 5 часов"_s;
    // Below 10000 the title counts whole minutes with the fraction dropped: 9999 / 60 = 166.65
    // gives 166, and 59.9 seconds give 0.
    QTest::newRow("9999") << 9999.0 << u"Окно 166 мин"_s;
    QTest::newRow("hour") << 3600.0 << u"Окно 60 мин"_s;
    QTest::newRow("59.9") << 59.9 << u"Окно 0 мин"_s;
    QTest::newRow("-120") << -120.0 << u"Окно -2 мин"_s;
    // -90 / 60 = -1.5, which must become -1; rounding down would show -2.
    QTest::newRow("-90 toward zero") << -90.0 << u"Окно -1 мин"_s;
    // The minute count would not fit in qint64, and casting such a double is undefined in C++. The
    // expected text is the smallest qint64, so the value has to be clamped first.
    QTest::newRow("far below range") << -1e30 << u"Окно -9223372036854775808 мин"_s;
}

void tst_cabinet_models::windowTitle()
{
    QFETCH(double, seconds);
    QFETCH(QString, title);
    // The outer parentheses keep the commas inside the braces from being read as separators
    // between the macro's arguments.
    QCOMPARE((SubscriptionWindow{seconds, 0, std::nullopt}.title()), title);
}

void tst_cabinet_models::spendReport()
{
    // Only spend is required, and it may be empty. The two absent parts stay unset and are left
    // out when encoding instead of being written as null.
    const auto bare = decodeText<SpendReport>(R"({"spend":[]})");
    QVERIFY(bare.spend.isEmpty());
    QVERIFY(!bare.chatgpt);
    QVERIFY(!bare.subscriptions);
    QCOMPARE(json::encode(bare).toObject().keys(), QStringList{u"spend"_s});
    QCOMPARE(decodeTextFailure<SpendReport>(R"({"chatgpt":null})"), u"spend: missing"_s);

    const auto full = decodeText<SpendReport>(R"({
        "spend":[{"provider":"openai","configured":true,"amount":12.5,"note":"ok"},
                 {"provider":"gemini","configured":false,"note":""}],
        "chatgpt":{"connected":true,"plan":"plus","windows":[{"seconds":18000,"usedPercent":40}],"note":""},
        "subscriptions":[{"id":"a1","title":"Основной","windows":[{"seconds":604800,"usedPercent":3.5,"resetAt":0}],
                          "note":"n"}]})");
    QCOMPARE(full.spend[0].amount, 12.5);
    // An absent amount stays unset and is not turned into 0, so "unknown" and "nothing spent"
    // remain distinct, and the key is left out again on encoding.
    QVERIFY(!full.spend[1].amount);
    QVERIFY(!json::encode(full.spend[1]).toObject().contains("amount"_L1));
    QVERIFY(!full.chatgpt->windows[0].resetDate());
    // A resetAt of 0 is a real moment, the start of 1970 in UTC. Only an absent resetAt, as in the
    // chatgpt window above, gives no date.
    QCOMPARE(*full.subscriptions->at(0).windows[0].resetDate(), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
    QCOMPARE(json::decode<SpendReport>(json::encode(full)), full);

    SpendReport reordered = full;
    std::swap(reordered.spend[0], reordered.spend[1]);
    QVERIFY(reordered != full);

    // The path is built through every level, list indexes included, so the message points at one
    // window of one subscription.
    QCOMPARE(decodeTextFailure<SpendReport>(
                 R"({"spend":[],"subscriptions":[{"id":"a","title":"t","windows":[{"seconds":1}],"note":""}]})"),
             u"subscriptions[0].windows[0].usedPercent: missing"_s);
    QCOMPARE(decodeTextFailure<SpendReport>(R"({"spend":[{"provider":"x","configured":true,"amount":"1","note":""}]})"),
             u"spend[0].amount: expected a number"_s);
}

void tst_cabinet_models::subscriptionLabel()
{
    SubscriptionUsage account{u"a"_s, u"Основной"_s, std::nullopt, {}, {}};
    QCOMPARE(account.label(), u"Основной"_s);
    // The optional now holds an empty string, which is not the same as no e-mail: the label gets
    // its parentheses with nothing between them.
    account.email = QString();
    QCOMPARE(account.label(), u"Основной ()"_s);
    account.email = u"me@example.org"_s;
    QCOMPARE(account.label(), u"Основной (me@example.org)"_s);
}

void tst_cabinet_models::billingState_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("text");
    // The column is called short_ because QFETCH declares a variable of that name, and short is a
    // C++ keyword.
    QTest::addColumn<QString>("short_");
    QTest::addColumn<BillingStatus::Level>("level");
    using L = BillingStatus::Level;

    const QByteArray flags = R"("blocked":false,"trustPending":false,"onTrial":false)"_ba;
    // Builds an object from the three required flags, all false, plus the given members. The rest
    // must not be empty, or a comma would be left hanging before the brace.
    auto with = [&](const char* rest) { return "{" + flags + "," + rest + "}"; };

    // The rows from here on show the order of the checks. A missing plan comes first, ahead of
    // both a pending payment and days that are overdue.
    QTest::newRow("no plan beats trust") << R"({"blocked":false,"trustPending":true,"onTrial":false,"daysLeft":-3})"_ba
                                         << u"тариф не выбран"_s << u"тариф не выбран"_s << L::warning;
    // With a plan set, a pending payment outranks the overdue term, so daysLeft of -3 gives
    // neither an alarm nor an overdue text.
    QTest::newRow("trust pending") << R"({"plan":"Про","blocked":false,"trustPending":true,"onTrial":false,"daysLeft":-3})"_ba
                                   << u"оплата на сверке"_s << u"на сверке"_s << L::calm;
    // A trial with no details still yields full texts: a dash for the missing date and 0 for the
    // missing days.
    QTest::newRow("trial bare") << R"({"plan":"Про","blocked":false,"trustPending":false,"onTrial":true})"_ba
                                << u"пробный период до —"_s << u"проба · 0 дн."_s << L::warning;
    QTest::newRow("trial dated") << R"({"plan":"Про","blocked":false,"trustPending":false,"onTrial":true,"trialUntil":"2026-03-05","trialDaysLeft":4})"_ba
                                 << u"пробный период до 05.03.2026"_s << u"проба · 4 дн."_s << L::warning;
    // A known daysLeft takes an account on trial out of the trial texts and into the paid ones.
    QTest::newRow("trial with term") << R"({"plan":"Про","blocked":false,"trustPending":false,"onTrial":true,"daysLeft":10,"paidUntil":"2026-01-10"})"_ba
                                     << u"оплачено до 10.01.2026 · осталось 10 дн."_s << u"10 дн."_s << L::calm;
    // Without daysLeft the plan counts as unpaid, even though a paidUntil date is there. The days
    // decide, not the date.
    QTest::newRow("unpaid") << with(R"("plan":"Про","paidUntil":"2026-01-10")") << u"не оплачено"_s
                            << u"не оплачено"_s << L::alarm;
    QTest::newRow("overdue 1") << with(R"("plan":"Про","daysLeft":-1)") << u"просрочено 1 дн."_s
                               << u"просрочено 1 дн."_s << L::alarm;
    // The smallest qint64 has no positive counterpart, so simply negating it would overflow. The
    // expected count stops at the largest qint64, one less than the true figure.
    QTest::newRow("overdue min") << with(R"("plan":"Про","daysLeft":-9223372036854775808)")
                                 << u"просрочено 9223372036854775807 дн."_s << u"просрочено 9223372036854775807 дн."_s
                                 << L::alarm;
    QTest::newRow("0 days") << with(R"("plan":"Про","daysLeft":0,"paidUntil":"2026-01-10")")
                            << u"оплачено до 10.01.2026 · осталось 0 дн."_s << u"0 дн."_s << L::warning;
    // Five days is the last value that warns; six, in the next row, is calm.
    QTest::newRow("5 days") << with(R"("plan":"Про","daysLeft":5,"paidUntil":"2026-01-10")")
                            << u"оплачено до 10.01.2026 · осталось 5 дн."_s << u"5 дн."_s << L::warning;
    QTest::newRow("6 days") << with(R"("plan":"Про","daysLeft":6,"paidUntil":"2026-01-10")")
                            << u"оплачено до 10.01.2026 · осталось 6 дн."_s << u"6 дн."_s << L::calm;
    // 3000 days is the last term shown with a date and a count. From 3001 on the texts call it
    // unlimited and ignore paidUntil.
    QTest::newRow("3000 days") << with(R"("plan":"Про","daysLeft":3000,"paidUntil":"2034-03-20")")
                               << u"оплачено до 20.03.2034 · осталось 3000 дн."_s << u"3000 дн."_s << L::calm;
    QTest::newRow("3001 days") << with(R"("plan":"Про","daysLeft":3001,"paidUntil":"2034-03-21")")
                               << u"оплачено бессрочно"_s << u"бессрочно"_s << L::calm;
    QTest::newRow("12 days undated") << with(R"("plan":"Про","daysLeft":12)")
                                     << u"оплачено до — · осталось 12 дн."_s << u"12 дн."_s << L::calm;
    // Same plan and days as the row above but with blocked set, and the expected state is
    // identical: state() does not reflect the flag.
    QTest::newRow("blocked changes nothing")
        << R"({"plan":"Про","blocked":true,"trustPending":false,"onTrial":false,"daysLeft":12})"_ba
        << u"оплачено до — · осталось 12 дн."_s << u"12 дн."_s << L::calm;
}

void tst_cabinet_models::billingState()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, text);
    QFETCH(QString, short_);
    QFETCH(BillingStatus::Level, level);
    const BillingStatus::State state = json::decode<BillingStatus>(test::parseJson(json)).state();
    QCOMPARE(state.text, text);
    QCOMPARE(state.short_, short_);
    QCOMPARE(state.level, level);
}

void tst_cabinet_models::billingDay_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // Kiritimati is 14 hours ahead of UTC and Pago Pago 11 behind. A date that passed through a
    // moment in time and local conversion would slip by a day in one of them, most visibly at new
    // year.
    for (const char* zone : {"UTC", "Pacific/Kiritimati", "Pacific/Pago_Pago"}) {
        const QString z = QString::fromLatin1(zone);
        QTest::addRow("day in %s", zone) << z << u"2026-03-05"_s << u"05.03.2026"_s;
        QTest::addRow("new year in %s", zone) << z << u"2027-01-01"_s << u"01.01.2027"_s;
    }
    // Text that is not exactly a calendar day comes back unchanged instead of failing or turning
    // blank. That covers a time part, a word, 30 February and a month of one digit.
    QTest::newRow("with a time") << u"UTC"_s << u"2026-03-05T10:00:00Z"_s << u"2026-03-05T10:00:00Z"_s;
    QTest::newRow("a word") << u"UTC"_s << u"завтра"_s << u"завтра"_s;
    QTest::newRow("no such day") << u"UTC"_s << u"2026-02-30"_s << u"2026-02-30"_s;
    QTest::newRow("short month") << u"UTC"_s << u"2026-3-05"_s << u"2026-3-05"_s;
    QTest::newRow("empty") << u"UTC"_s << QString() << QString();
}

void tst_cabinet_models::billingDay()
{
    QFETCH(QString, zone);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", zone.toLatin1());
    const QString got = BillingStatus::day(text);
    // Written back before the comparison, because a failing QCOMPARE returns from the function and
    // would leave the zone set for the tests that follow.
    qputenv("TZ", saved);
    QCOMPARE(got, shown);
    QCOMPARE(BillingStatus::day(std::nullopt), u"—"_s);
}

void tst_cabinet_models::billingDecoding()
{
    const auto bare = decodeText<BillingStatus>(R"({"blocked":false,"trustPending":false,"onTrial":false})");
    QCOMPARE(bare.state().text, u"тариф не выбран"_s);
    QCOMPARE(decodeTextFailure<BillingStatus>(R"({"blocked":false,"trustPending":false})"), u"onTrial: missing"_s);
    // A required flag does not take null for false. TwoFactorStatus, tested below, is more lenient
    // with its enabled key.
    QCOMPARE(decodeTextFailure<BillingStatus>(R"({"blocked":null,"trustPending":false,"onTrial":false})"),
             u"blocked: expected a bool"_s);
    QCOMPARE(decodeTextFailure<BillingStatus>(R"({"blocked":false,"trustPending":false,"onTrial":false,"price":"990"})"),
             u"price: expected a number"_s);

    const auto full = decodeText<BillingStatus>(
        R"({"plan":"Про","planId":"pro","price":990,"paidUntil":"2026-01-10","daysLeft":3,"blocked":false,
            "trustPending":false,"onTrial":false,"trialUntil":null,"payUrl":"https://pay.example/x"})");
    QCOMPARE(json::decode<BillingStatus>(json::encode(full)), full);
    // The null trialUntil was read as unset, so it is dropped on encoding. Models compare equal
    // after the trip even though the JSON text is not the same.
    QVERIFY(!json::encode(full).toObject().contains("trialUntil"_L1));
    BillingStatus other = full;
    other.payUrl = u"https://pay.example/y"_s;
    QVERIFY(other != full);

    // The second plan has no features and a null note and still decodes, while a missing price
    // fails. A price of 0 is a valid value.
    const auto plans = decodeText<QList<BillingPlan>>(
        R"([{"id":"pro","title":"Про","price":990,"features":["a","b"]},{"id":"free","title":"Free","price":0,"note":null}])");
    QCOMPARE(plans.size(), 2);
    QCOMPARE(plans[0].features, (QList<QString>{u"a"_s, u"b"_s}));
    QVERIFY(!plans[1].note);
    QCOMPARE(decodeTextFailure<QList<BillingPlan>>(R"([{"id":"pro","title":"Про"}])"), u"[0].price: missing"_s);
}

void tst_cabinet_models::twoFactor()
{
    // Even an empty object is a valid status: enabled falls back to false, and encoding then
    // writes that false out.
    const auto empty = decodeText<TwoFactorStatus>("{}");
    QCOMPARE(empty, (TwoFactorStatus{false, std::nullopt, std::nullopt, std::nullopt}));
    QCOMPARE(json::encode(empty).toObject(), (QJsonObject{{u"enabled"_s, false}}));

    const auto nullEnabled = decodeText<TwoFactorStatus>(R"({"enabled":null,"method":"telegram"})");
    QCOMPARE(nullEnabled.enabled, false);
    QCOMPARE(nullEnabled.method, TwoFactorStatus::Method::telegram);

    // An unknown method name decodes to totp, whereas methodFromRaw below returns nothing for the
    // same text. The fallback belongs to decoding, and it covers unknown strings but not values of
    // another type.
    QCOMPARE(decodeText<TwoFactorStatus>(R"({"method":"sms"})").method, TwoFactorStatus::Method::totp);
    QCOMPARE(decodeTextFailure<TwoFactorStatus>(R"({"enabled":true,"method":1})"), u"method: expected a string"_s);
    QCOMPARE(decodeTextFailure<TwoFactorStatus>(R"({"enabled":"yes"})"), u"enabled: expected a bool"_s);

    QCOMPARE(TwoFactorStatus::methodFromRaw(u"telegram"), TwoFactorStatus::Method::telegram);
    QCOMPARE(TwoFactorStatus::methodFromRaw(u"totp"), TwoFactorStatus::Method::totp);
    QVERIFY(!TwoFactorStatus::methodFromRaw(u"sms"));
    QCOMPARE(TwoFactorStatus::rawValue(TwoFactorStatus::Method::telegram), u"telegram"_s);

    const TwoFactorStatus full{true, TwoFactorStatus::Method::telegram, 3, QList<QString>{u"b"_s, u"a"_s}};
    QCOMPARE(json::decode<TwoFactorStatus>(json::encode(full)), full);

    const auto setup = decodeText<TwoFactorSetup>(R"({"secret":"ABC","uri":null})");
    QCOMPARE(setup, (TwoFactorSetup{u"ABC"_s, std::nullopt, std::nullopt}));
    QCOMPARE(json::encode(setup).toObject(), (QJsonObject{{u"secret"_s, u"ABC"_s}}));
}

void tst_cabinet_models::nowSnapshot()
{
    // Each list has to be present even when it is empty, as the failure below shows for recent.
    const auto quiet = decodeText<NowSnapshot>(R"({"waiting":[],"running":[],"recent":[]})");
    QVERIFY(quiet.isQuiet());
    QCOMPARE(decodeTextFailure<NowSnapshot>(R"({"waiting":[],"running":[]})"), u"recent: missing"_s);

    const auto busy = decodeText<NowSnapshot>(R"({"waiting":[],"recent":[],"running":[
        {"id":"s1","projectId":"p1","title":"Чат","state":"waiting_permission","since":1700000000123.75,
         "activity":"читает файлы","summary":null,"updatedAt":1700000000999}]})");
    QVERIFY(!busy.isQuiet());
    const NowItem& item = busy.running[0];
    QCOMPARE(item.state, SessionState::waitingPermission);
    QCOMPARE(item.activity, u"читает файлы"_s);
    QVERIFY(!item.summary);
    QCOMPARE(item.updatedDate(), QDateTime::fromMSecsSinceEpoch(1700000000999, Qt::UTC));
    // The moment is rounded to the nearest millisecond, .123.75 becoming 124, where cutting off
    // the fraction would give 123.
    QCOMPARE(item.sinceDate().toMSecsSinceEpoch(), 1700000000124);
    QCOMPARE(json::decode<NowSnapshot>(json::encode(busy)), busy);

    // A state this model does not know decodes to idle instead of failing the item.
    QCOMPARE(decodeText<NowItem>(R"({"id":"s","projectId":"p","title":"t","state":"paused","since":0,"updatedAt":0})")
                 .state,
             SessionState::idle);
    QCOMPARE(decodeTextFailure<NowItem>(R"({"id":"s","projectId":"p","title":"t","state":"idle","updatedAt":0})"),
             u"since: missing"_s);
}

// Starts the tests on a QCoreApplication, so no display is needed. The include after it brings in
// the moc output, which a Q_OBJECT class declared in a .cpp file needs in order to link.
QTEST_GUILESS_MAIN(tst_cabinet_models)
#include "tst_cabinet_models.moc"
