/*
 * Turns JSON text into a value for the tests, giving Undefined for text that does not parse.
 */
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTest>

namespace zuvex::test {

QJsonValue parseJson(const QByteArray& text)
{
    QJsonParseError error{};
    // Brackets turn `7` into `[7]`, since QJsonDocument takes only an object or array on top.
    const auto doc = QJsonDocument::fromJson(QByteArray("[") + text + QByteArray("]"), &error);
    // The size check turns away empty text and `1,2`, which parse as `[]` and `[1,2]`.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        qWarning("not JSON: %s (%s)", text.constData(), qPrintable(error.errorString()));
        return QJsonValue(QJsonValue::Undefined);
    }
    return doc.array().first();
}

} // namespace zuvex::test
