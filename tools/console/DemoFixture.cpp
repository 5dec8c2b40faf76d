/*
 * Reads the demo's JSON from the Qt resources and turns its ages into times. The first fixture()
 * call parses the data and later calls return the same object; a read that throws leaves it unset,
 * so the next call tries again.
 */
#include "tools/console/DemoFixture.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

#include <stdexcept>

namespace zuvex::console::demo {

namespace {

QJsonObject read()
{
    QFile file(QStringLiteral(":/zuvex-console/demo.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the demo fixture is not among the resources");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A broken fixture is a build fault: stop at once rather than serve half a demo.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("the demo fixture is not a JSON object: " + error.errorString().toStdString());
    return document.object();
}

double startedAt()
{
    // Set at the first call and kept, so ages are measured from one instant and their differences
    // stay exact.
    static const double at = double(QDateTime::currentMSecsSinceEpoch());
    return at;
}

} // namespace

const QJsonObject& fixture()
{
    static const QJsonObject data = read();
    return data;
}

double ago(const QJsonValue& minutesAgo)
{
    return startedAt() - minutesAgo.toDouble() * 60'000.0;
}

} // namespace zuvex::console::demo
