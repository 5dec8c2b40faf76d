/*
 * Runs JSON samples of the folder, search, custom section, access and payments models through
 * decoding and encoding, and checks what comes back and which error text a bad field gives.
 * coding_data() builds the rows by altering one field of a shared sample or from short inline
 * JSON. coding() then runs per row, with a table that leads from the type name in the row to the
 * function for that model, so a name must be spelled alike in both places. The last test decodes
 * the same samples directly and compares single fields, so editing a sample can affect both kinds
 * of test.
 */
#include "ZuvexCore/V2/Models/AccessResponse.h"
#include "ZuvexCore/V2/Models/CloudFolderResponse.h"
#include "ZuvexCore/V2/Models/CloudSearchResponse.h"
#include "ZuvexCore/V2/Models/CustomSectionData.h"
#include "ZuvexCore/V2/Models/CustomSectionListResponse.h"
#include "ZuvexCore/V2/Models/PaymentsResponse.h"

#include "V2ModelCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

// The test class comes first: moc does not read raw string literals and must see the class before them.
class TestV2PersonalModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coding_data();
    void coding();
    void identityIsNotEquality();
};

namespace {

// Both numbers and gaps matter here. 380000000000 does not fit in 32 bits, and 9007199254740993 is
// 2^53 + 1, which a double would round to 9007199254740992. The folder entry leaves out size,
// modifiedAt and contentType, so one listing covers entries with and without them.
const QByteArray folderListing = R"({"host": "nas.local", "path": "/Документы",
  "entries": [{"path": "/Документы/отчёт.pdf", "name": "отчёт.pdf", "kind": "file", "size": 380000000000,
               "modifiedAt": "2026-03-14T09:30:00+03:00", "contentType": "application/pdf"},
              {"path": "/Документы/Фото", "name": "Фото", "kind": "folder"}],
  "usedBytes": 6442450944, "totalBytes": 9007199254740993})";

// The second row has only an icon and a title, which shows that subtitle, value and url may be
// absent. The cases below address rows by index, so keep the order of rows and groups.
const QByteArray section = R"({"id": "cs-1", "title": "Учёба", "subtitle": "план на неделю",
  "updatedAt": "2026-03-14T09:30:00+03:00", "attention": {"title": "Срок", "text": "эссе до пятницы"},
  "stats": [{"value": "42", "label": "часа"}],
  "groups": [{"title": "Понедельник", "rows": [
    {"icon": "book", "title": "Матанализ", "subtitle": "ауд. 301", "value": "10:00", "url": "https://uni.example/a"},
    {"icon": "globe", "title": "Английский"}]}],
  "webUrl": "https://uni.example"})";

// The second entry has no secretAt and the payment has no amount; both must decode as absent.
// identityIsNotEquality() reads the second entry by its index.
const QByteArray accessPage = R"({"projectId": "p-shop",
  "files": [{"projectId": "p-shop", "folder": "shop", "name": "доступы.md", "path": "shop/docs/доступы.md",
             "modifiedAt": "2026-03-01T12:00:00Z"}],
  "entries": [{"id": "ae-1", "projectId": "p-shop", "title": "Хостинг", "url": "https://host.example",
               "login": "irina", "note": "основной", "secretAt": "shop/docs/доступы.md"},
              {"id": "ae-2", "title": "Почта"}],
  "payments": [{"id": "pay-1", "title": "Сервер"}]})";

// daysLeft is negative once the paid period is over: paid until 2026-03-10 and updated on
// 2026-03-14 gives -4. The model must therefore take signed values.
const QByteArray payments = R"({"updatedOn": "2026-03-14",
  "payments": [{"id": "pay-1", "projectId": "p-shop", "projectLabel": "Магазин", "title": "Сервер",
                "category": "сервер", "amount": 1200.5, "currency": "RUB", "period": "monthly",
                "paidUntil": "2026-04-01", "nextChargeOn": "2026-04-01", "url": "https://host.example/pay",
                "note": "автоплатёж"}],
  "balances": [{"id": "bal-1", "title": "API", "amount": 12.5, "currency": "USD", "state": "ок",
                "note": "хватит на месяц", "url": "https://api.example/billing"}],
  "incoming": [{"id": "in-1", "title": "ООО Ромашка", "plan": "Бизнес", "price": 5000, "paidUntil": "2026-03-10",
                "daysLeft": -4, "state": "просрочено"}],
  "incomingExpectedMonth": 15000, "knownCount": 7})";

} // namespace

// Qt Test calls this before coding() because of the _data suffix. A codes() row with one JSON text
// expects that same JSON back; a second text is the expected result when it differs from the
// input.
void TestV2PersonalModels::coding_data()
{
    addCodingColumns();
    const QString cloud = u"CloudFolderResponse"_s;
    codes("folder listing", cloud, folderListing);
    codes("empty folder", cloud, R"({"host": "nas.local", "path": "/", "entries": []})");
    // An unrecognised kind is not an error. It is read as the unknown value, so encoding gives
    // "unknown" and the original word "link" is lost.
    codes("link kind is unknown", cloud, withValue(folderListing, u"entries.1.kind"_s, u"link"_s),
          withValue(folderListing, u"entries.1.kind"_s, u"unknown"_s));
    // Null in an optional field counts as absent, and encoding leaves the key out instead of
    // writing null back.
    codes("size null", cloud, withValue(folderListing, u"entries.0.size"_s, QJsonValue::Null),
          without(folderListing, u"entries.0.size"_s));
    fails("listing without entries", cloud, without(folderListing, u"entries"_s), u"entries: missing"_s);
    // A required field set to null is reported as a wrong type, not as missing.
    fails("kind null", cloud, withValue(folderListing, u"entries.0.kind"_s, QJsonValue::Null),
          u"entries[0].kind: expected a string"_s);
    fails("size as text", cloud, withValue(folderListing, u"entries.0.size"_s, u"1"_s),
          u"entries[0].size: expected a number"_s);
    codes("search", u"CloudSearchResponse"_s,
          R"({"query": "отчёт", "path": "/", "entries": [{"path": "/a", "name": "a", "kind": "file"}]})");
    fails("search without query", u"CloudSearchResponse"_s, R"({"path": "/", "entries": []})", u"query: missing"_s);

    codes("section list", u"CustomSectionListResponse"_s,
          R"({"sections": [{"id": "cs-1", "title": "Учёба", "subtitle": "", "projectId": "p-1", "icon": "book"}]})");
    const QString data = u"CustomSectionData"_s;
    codes("section", data, section);
    codes("attention null", data, withValue(section, u"attention"_s, QJsonValue::Null), without(section, u"attention"_s));
    // The two lists may be empty but not absent; the rows below that remove each key expect an
    // error.
    codes("no stats or groups", data,
          withValue(withValue(section, u"stats"_s, QJsonArray()), u"groups"_s, QJsonArray()));
    fails("attention without text", data, without(section, u"attention.text"_s), u"attention.text: missing"_s);
    fails("section without stats", data, without(section, u"stats"_s), u"stats: missing"_s);
    fails("section without groups", data, without(section, u"groups"_s), u"groups: missing"_s);
    // The edit path uses dots for indexes while the error path uses brackets: groups.0.rows.1.icon
    // is reported as groups[0].rows[1].icon.
    fails("row without icon", data, without(section, u"groups.0.rows.1.icon"_s), u"groups[0].rows[1].icon: missing"_s);

    const QString acc = u"AccessResponse"_s;
    codes("access page", acc, accessPage);
    codes("empty access page", acc, R"({"files": [], "entries": [], "payments": []})");
    fails("access page without payments", acc, without(accessPage, u"payments"_s), u"payments: missing"_s);
    fails("file without path", acc, without(accessPage, u"files.0.path"_s), u"files[0].path: missing"_s);

    const QString pay = u"PaymentsResponse"_s;
    codes("payments page", pay, payments);
    codes("no incoming list", pay, without(without(payments, u"incoming"_s), u"incomingExpectedMonth"_s));
    // Zero is a real amount and must be written back as 0, unlike the next row, where the key is
    // absent and stays absent.
    codes("zero amount is kept", pay, withValue(payments, u"payments.0.amount"_s, 0));
    codes("amount absent", pay, without(payments, u"payments.0.amount"_s));
    fails("no balances", pay, without(payments, u"balances"_s), u"balances: missing"_s);
    fails("no known count", pay, without(payments, u"knownCount"_s), u"knownCount: missing"_s);
    fails("amount as text", pay, withValue(payments, u"payments.0.amount"_s, u"1200"_s),
          u"payments[0].amount: expected a number"_s);
    fails("fractional days left", pay, withValue(payments, u"incoming.0.daysLeft"_s, 1.5),
          u"incoming[0].daysLeft: expected an integer"_s);
}

void TestV2PersonalModels::coding()
{
    // The function runs once per row, so the table is static and built only on the first run. A
    // new model needs an entry here as well as its rows.
    static const QHash<QString, Coder> coders = {
        {u"CloudFolderResponse"_s, &decodeAndEncode<V2::CloudFolderResponse>},
        {u"CloudSearchResponse"_s, &decodeAndEncode<V2::CloudSearchResponse>},
        {u"CustomSectionListResponse"_s, &decodeAndEncode<V2::CustomSectionListResponse>},
        {u"CustomSectionData"_s, &decodeAndEncode<V2::CustomSectionData>},
        {u"AccessResponse"_s, &decodeAndEncode<V2::AccessResponse>},
        {u"PaymentsResponse"_s, &decodeAndEncode<V2::PaymentsResponse>},
    };
    checkCoding(coders);
}

// id() names the thing an entry stands for, while == compares its contents. Two versions of one
// file share an id and still differ, which code that looks for changes in a list can rely on.
void TestV2PersonalModels::identityIsNotEquality()
{
    const auto listing = json::decode<V2::CloudFolderResponse>(parseJson(folderListing));
    const V2::CloudEntry& file = listing.entries.at(0);
    QCOMPARE(file.size, 380000000000);
    QCOMPARE(file.id(), u"/Документы/отчёт.pdf"_s);
    auto resized = file;
    resized.size = 1;
    QCOMPARE(resized.id(), file.id());
    QVERIFY(resized != file);

    const auto page = json::decode<V2::AccessResponse>(parseJson(accessPage));
    QCOMPARE(page.files.at(0).id(), u"shop/docs/доступы.md"_s);
    auto touched = page.files.at(0);
    // Clearing the optional time changes the contents but not the path that id() returns.
    touched.modifiedAt.reset();
    QCOMPARE(touched.id(), page.files.at(0).id());
    QVERIFY(touched != page.files.at(0));
    QCOMPARE(page.entries.at(1).secretAt, std::nullopt);

    // The two pages differ only in the first amount, 0 against absent, so their inequality proves
    // that the model does not fold absent into zero.
    const auto zero = json::decode<V2::PaymentsResponse>(parseJson(withValue(payments, u"payments.0.amount"_s, 0)));
    const auto none = json::decode<V2::PaymentsResponse>(parseJson(without(payments, u"payments.0.amount"_s)));
    QCOMPARE(zero.payments.at(0).amount, 0.0);
    QVERIFY(zero != none);
    QCOMPARE(zero.incoming->at(0).daysLeft, -4);
}

QTEST_GUILESS_MAIN(TestV2PersonalModels)
#include "tst_v2_personal_models.moc"
