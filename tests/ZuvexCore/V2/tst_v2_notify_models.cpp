/*
 * Checks the V2 models for notifications: settings, device registration, presence beats, the
 * device list and the reply template of a push. Sample texts feed the coding rows, where much of
 * the attention goes to how an absent value is written, as null or not at all, which differs
 * between fields. The remaining tests look at decoded values, at strict against lenient enum
 * reading, and at equality of replies.
 */
#include "ZuvexCore/V2/Models/DeviceRegistration.h"
#include "ZuvexCore/V2/Models/NotifyDevicesResponse.h"
#include "ZuvexCore/V2/Models/NotifyKind.h"
#include "ZuvexCore/V2/Models/NotifySettings.h"
#include "ZuvexCore/V2/Models/PresenceBeat.h"
#include "ZuvexCore/V2/Models/PushReply.h"

#include "V2ModelCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;
using namespace zuvex::V2;

namespace {

// Permission alone is off among the kinds, so mixing it up with a neighbour shows when the decoded
// switches are compared.
const QByteArray settings = R"({
  "kinds": {"review": true, "answer": true, "permission": false, "overspend": true},
  "followPresence": true, "skipIphoneOnMac": false,
  "quietHours": {"from": "23:00", "to": "07:30"}
})";

const QByteArray registration = R"({"bundleId": "dev.zuvex.app", "platform": "macos",
  "apnsToken": "a1b2c3", "apnsEnvironment": "production"})";

const QByteArray devices = R"({
  "devices": [
    {"deviceId": "d-1", "name": "Рабочий", "platform": "iosOnMac", "bundleId": "dev.zuvex.app",
     "pushable": true, "lastSeenAt": "2026-03-14T09:30:00Z", "present": true},
    {"deviceId": "d-2", "name": "Телефон", "platform": "ios", "bundleId": "dev.zuvex.app",
     "pushable": false, "lastSeenAt": "2026-03-13T21:00:00Z", "present": false}],
  "targetDeviceIds": ["d-1"]
})";

const QByteArray reply = R"({"path": "/api/v2/sessions/s-1/answer", "body": {"requestId": "r-7", "mode": "allow"},
  "optionField": "choice", "values": ["yes", "no"], "textField": "text"})";

} // namespace

class TestV2NotifyModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rawValuesInOrder_data()
    {
        addRawValueColumns();
        // The words must follow the order of rawValues(), with unknown at the end. DevicePlatform
        // below has its own list, where iosOnMac is a value separate from ios and macos.
        QTest::newRow("notify kind") << rawValues<NotifyKind>() << u"review answer permission overspend unknown"_s;
        QTest::newRow("platform") << rawValues<DevicePlatform>() << u"ios macos iosOnMac unknown"_s;
    }
    void rawValuesInOrder() { checkRawValues(); }

    void coding_data()
    {
        addCodingColumns();
        const QString set = u"NotifySettings"_s;
        codes("settings", set, settings);
        // Absent quiet hours are written as an explicit null, not left out. The next row feeds
        // that null form back in and expects it unchanged.
        codes("settings without quiet hours write null", set, without(settings, u"quietHours"_s),
              withValue(settings, u"quietHours"_s, QJsonValue::Null));
        codes("settings with null quiet hours", set, withValue(settings, u"quietHours"_s, QJsonValue::Null));
        // All four switches are required: a missing one is an error and does not count as off.
        fails("kinds lack one switch", set, without(settings, u"kinds.overspend"_s), u"kinds.overspend: missing"_s);
        fails("no kinds", set, without(settings, u"kinds"_s), u"kinds: missing"_s);
        fails("quiet hours without end", set, without(settings, u"quietHours.to"_s), u"quietHours.to: missing"_s);
        fails("switch as text", set, withValue(settings, u"kinds.review"_s, u"true"_s),
              u"kinds.review: expected a bool"_s);

        const QString reg = u"DeviceRegistration"_s;
        codes("registration", reg, registration);
        // Two absent fields come out differently: apnsToken is written as null, while
        // apnsEnvironment is left out. Making them alike would break this row.
        codes("registration without token and environment", reg,
              without(without(registration, u"apnsToken"_s), u"apnsEnvironment"_s),
              R"({"bundleId": "dev.zuvex.app", "platform": "macos", "apnsToken": null})");
        codes("registration with unknown platform", reg, withValue(registration, u"platform"_s, u"android"_s),
              withValue(registration, u"platform"_s, u"unknown"_s));
        fails("registration without platform", reg, without(registration, u"platform"_s), u"platform: missing"_s);
        fails("token as number", reg, withValue(registration, u"apnsToken"_s, 7), u"apnsToken: expected a string"_s);

        const QString beat = u"PresenceBeat"_s;
        // 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit number can hold, so
        // the idle time needs a wider type.
        codes("beat", beat, R"({"active": false, "idleSeconds": 4294967296})");
        // Here null is dropped from the output, unlike the token of a registration.
        codes("beat without idle time", beat, R"({"active": true, "idleSeconds": null})", R"({"active": true})");
        fails("idle time as text", beat, R"({"active": true, "idleSeconds": "12"})",
              u"idleSeconds: expected a number"_s);
        fails("idle time with a fraction", beat, R"({"active": true, "idleSeconds": 1.5})",
              u"idleSeconds: expected an integer"_s);

        const QString devs = u"NotifyDevicesResponse"_s;
        codes("devices", devs, devices);
        // Platform words are matched by exact case: "iOS" is not "ios" and falls back to unknown
        // without failing the list.
        codes("platform in other letter case", devs, withValue(devices, u"devices.1.platform"_s, u"iOS"_s),
              withValue(devices, u"devices.1.platform"_s, u"unknown"_s));
        codes("no devices", devs, R"({"devices": [], "targetDeviceIds": []})");
        fails("one device broken", devs, without(devices, u"devices.1.pushable"_s),
              u"devices[1].pushable: missing"_s);
        fails("no targets", devs, without(devices, u"targetDeviceIds"_s), u"targetDeviceIds: missing"_s);
        // In a list of plain strings the error path ends at the index, as there is no field name
        // to add.
        fails("target as number", devs, withValue(devices, u"targetDeviceIds.0"_s, 1),
              u"targetDeviceIds[0]: expected a string"_s);

        const QString rep = u"PushReply"_s;
        codes("reply template", rep, reply);
        // An empty body is accepted, though a missing one is not. OptionField and values are
        // optional and stay out of the output.
        codes("text-only template", rep, R"({"path": "/api/v2/x", "body": {}, "textField": "text"})");
        fails("template without body", rep, without(reply, u"body"_s), u"body: missing"_s);
        // Body holds free keys, not fixed fields, so the error quotes the key in brackets. Its
        // values must be strings.
        fails("body member as number", rep, withValue(reply, u"body.mode"_s, 1), u"body[\"mode\"]: expected a string"_s);
        fails("value as number", rep, withValue(reply, u"values.1"_s, 2), u"values[1]: expected a string"_s);
    }
    void coding()
    {
        checkCoding({
            {u"NotifySettings"_s, decodeAndEncode<NotifySettings>},
            {u"DeviceRegistration"_s, decodeAndEncode<DeviceRegistration>},
            {u"PresenceBeat"_s, decodeAndEncode<PresenceBeat>},
            {u"NotifyDevicesResponse"_s, decodeAndEncode<NotifyDevicesResponse>},
            {u"PushReply"_s, decodeAndEncode<PushReply>},
        });
    }

    void decodesTheFields()
    {
        const auto s = json::decodeBytes<NotifySettings>(settings);
        // The extra parentheses keep the macro from splitting the braced list at its commas. The
        // values follow the field order review, answer, permission, overspend.
        QCOMPARE(s.kinds, (NotifySettings::Kinds{true, true, false, true}));
        QCOMPARE(s.quietHours, (NotifySettings::QuietHours{u"23:00"_s, u"07:30"_s}));

        const auto d = json::decodeBytes<NotifyDevicesResponse>(devices);
        QCOMPARE(d.devices.size(), 2);
        QCOMPARE(d.devices[0].platform, DevicePlatform::iosOnMac);
        QCOMPARE(d.devices[1].platform, DevicePlatform::ios);

        QCOMPARE(json::enumFromWire<NotifyKind>(u"overspend"), NotifyKind::overspend);
        // enumFromWire() is the strict reading: a word it does not know, here because of its
        // capital, gives no value. decode(), used below, turns such a word into unknown.
        QCOMPARE(json::enumFromWire<NotifyKind>(u"Review"), std::nullopt);
        QCOMPARE(json::decode<NotifyKind>(u"digest"_s), NotifyKind::unknown);
    }

    // Two replies are equal when their bodies hold the same pairs, whatever the order in which
    // these were inserted.
    void replyBodiesCompareAsMaps()
    {
        PushReply a{u"/p"_s, {}};
        a.body.insert(u"a"_s, u"1"_s);
        a.body.insert(u"b"_s, u"2"_s);
        PushReply b{u"/p"_s, {}};
        b.body.insert(u"b"_s, u"2"_s);
        b.body.insert(u"a"_s, u"1"_s);
        QCOMPARE(a, b);
        // Overwriting one value under an existing key is enough to make the replies differ, so the
        // comparison covers values as well as keys.
        b.body[u"a"_s] = u"3"_s;
        QVERIFY(a != b);
        // The copy starts equal to a, whose values are absent, so the list set next is the sole
        // difference.
        PushReply c = a;
        c.values = QList<QString>{};
        QVERIFY(a != c); // an empty list is not an absent one
    }
};

QTEST_GUILESS_MAIN(TestV2NotifyModels)
#include "tst_v2_notify_models.moc"
