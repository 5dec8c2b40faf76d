#pragma once

// Shared pieces of the demo data source tests: a fixed clock, the state as JSON, and failure rows.

#include "ZuvexCore/Support/Json.h"
#include "ZuvexCore/V2/Demo/MockV2.h"

#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <functional>

namespace zuvex::test {

using namespace Qt::StringLiterals;

//! 2026-10-18 09:41:07 UTC, 12:41 in Moscow.
inline QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 10, 18), QTime(9, 41, 7), Qt::UTC);
}

inline WallClock fixedClock(QDateTime at = fixedNow())
{
    return [at] { return at; };
}

//! The demo over the shipped fixture file, on the fixed clock.
inline MockV2 shippedDemo(QDateTime at = fixedNow())
{
    return MockV2::load(fixedClock(at));
}

template<class T>
QJsonValue encoded(const T& value)
{
    return json::encode(value);
}

//! Every field of the demo state as JSON, so two states compare whole.
inline QJsonObject stateJson(const MockV2& demo)
{
    std::lock_guard guard(demo.state()->lock);
    const MockV2Data& d = demo.state()->data;
    QList<QString> accepted(d.cleanupAccepted.cbegin(), d.cleanupAccepted.cend());
    std::sort(accepted.begin(), accepted.end());
    const MockPersonalData& p = d.personal;
    return QJsonObject{
        {u"projects"_s, encoded(d.projects)},
        {u"features"_s, encoded(d.features)},
        {u"todos"_s, encoded(d.todos)},
        {u"decisions"_s, encoded(d.decisions)},
        {u"background"_s, encoded(d.background)},
        {u"usage"_s, encoded(d.usage)},
        {u"abandonDays"_s, encoded(d.abandonDays)},
        {u"dispatches"_s, encoded(d.dispatches)},
        {u"notify"_s, encoded(d.notify)},
        {u"device"_s, d.device ? encoded(*d.device) : QJsonValue()},
        {u"cleanupAccepted"_s, encoded(accepted)},
        {u"moves"_s, encoded(d.moves)},
        {u"splits"_s, encoded(d.splits)},
        {u"accounts"_s, encoded(p.accounts)},
        {u"folders"_s, encoded(p.folders)},
        {u"messages"_s, encoded(p.messages)},
        {u"otherCount"_s, encoded(p.otherCount)},
        {u"cloud"_s, encoded(p.cloud)},
        {u"sections"_s, encoded(p.sections)},
        {u"access"_s, encoded(p.access)},
        {u"payments"_s, encoded(p.payments)},
        {u"serial"_s, encoded(d.serial)},
    };
}

inline qint64 serialOf(const MockV2& demo)
{
    std::lock_guard guard(demo.state()->lock);
    return demo.state()->data.serial;
}

inline void setSerial(const MockV2& demo, qint64 serial)
{
    std::lock_guard guard(demo.state()->lock);
    demo.state()->data.serial = serial;
}

//! The APIError an action fails with; fails the test when it does not fail that way.
inline std::optional<V2::APIError> apiErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const V2::APIError& e) {
        return e;
    }
    return std::nullopt;
}

using DemoAction = std::function<void(const MockV2&)>;

} // namespace zuvex::test

namespace zuvex::test {

//! Columns of a failure table: the action, the console's code and text.
inline void addFailureColumns()
{
    QTest::addColumn<DemoAction>("action");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
}

//! Runs a failure row on a fresh demo: the action fails with the code and text and leaves the
//! state as it was (the id counter included, unless `serialMoves` says by how much it moved).
inline void checkFailureRow(const MockV2& demo, qint64 serialMoves = 0)
{
    QFETCH(DemoAction, action);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QJsonObject before = stateJson(demo);
    const auto error = apiErrorOf([&] { action(demo); });
    QVERIFY2(error.has_value(), "the action did not fail");
    QCOMPARE(error->error, code);
    QCOMPARE(error->message, std::optional<QString>(message));
    QJsonObject after = stateJson(demo);
    QCOMPARE(after.value(u"serial"_s).toInteger(), before.value(u"serial"_s).toInteger() + serialMoves);
    after.remove(u"serial"_s);
    before.remove(u"serial"_s);
    QCOMPARE(after, before);
}

} // namespace zuvex::test
