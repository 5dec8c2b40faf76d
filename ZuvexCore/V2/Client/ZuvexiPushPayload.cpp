/*
 * Reads the "zuvexi" entry of a notification's user info and builds the POST that answers the
 * action the user chose. fromUserInfo checks that the entry fits JSON, writes it as JSON text and
 * decodes that into the payload. answerRequest then fills a copy of the reply template with an
 * option's value or the typed text and returns the request without sending it. Equality and hash
 * read the same fields, so a new field belongs in both.
 */
#include "ZuvexCore/V2/Client/ZuvexiPushPayload.h"

#include "ZuvexCore/V2/Client/V2Failure.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Whether a user-info value is made only of what JSON can hold, as the platform's serializer asks.
bool isJsonRepresentable(const QVariant& value)
{
    // Containers are checked down to their last element, and one unfit value rejects the whole
    // entry. Without this, Qt's conversion would quietly turn types such as dates into strings.
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (!isJsonRepresentable(it.value()))
                return false;
        return true;
    }
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            if (!isJsonRepresentable(it.value()))
                return false;
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        for (const QVariant& element : list)
            if (!isJsonRepresentable(element))
                return false;
        return true;
    }
    case QMetaType::QStringList:
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Nullptr:
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        // JSON has no way to write NaN or infinity.
        return std::isfinite(value.toDouble());
    default:
        return false;
    }
}

bool isJsonContainer(const QVariant& value)
{
    // A JSON document in Qt holds an object or an array, so a bare string or number cannot be the
    // entry itself.
    const int type = value.typeId();
    return type == QMetaType::QVariantMap || type == QMetaType::QVariantHash || type == QMetaType::QVariantList
        || type == QMetaType::QStringList;
}

// A decimal integer as a whole, with an optional leading sign; nothing on overflow.
std::optional<qint64> parseDecimal(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        ++i;
    }
    // Empty text and a lone sign are not numbers.
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Accumulates towards the sign so that the most negative value parses too.
        if (negative) {
            if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
                return std::nullopt;
            value = value * 10 - digit;
        } else {
            // Tests before multiplying, since signed overflow is undefined. With
            // 922337203685477580 so far, a 7 still fits and gives the largest qint64; for an 8 the
            // limit drops to 922337203685477579 and the number is refused.
            if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
                return std::nullopt;
            value = value * 10 + digit;
        }
    }
    return value;
}

} // namespace

std::optional<ZuvexiPushPayload> ZuvexiPushPayload::fromUserInfo(const QVariantMap& userInfo)
{
    const auto entry = userInfo.constFind(u"zuvexi"_s);
    if (entry == userInfo.constEnd())
        return std::nullopt;
    if (!isJsonContainer(*entry) || !isJsonRepresentable(*entry))
        return std::nullopt;
    const QByteArray bytes = QJsonDocument::fromVariant(*entry).toJson(QJsonDocument::Compact);
    try {
        return json::decodeBytes<ZuvexiPushPayload>(bytes);
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
}

std::optional<qint64> ZuvexiPushPayload::optionIndex(const QString& actionIdentifier)
{
    if (!actionIdentifier.startsWith(optionActionPrefix))
        return std::nullopt;
    // "ZUVEXI_OPTION_2" gives 2; the bare prefix leaves empty text and gives nothing.
    return parseDecimal(QStringView(actionIdentifier).mid(optionActionPrefix.size()));
}

QString ZuvexiPushPayload::replyButtonTitle() const
{
    return kind == V2::NotifyKind::permission ? u"Ответ на разрешение"_s : u"Ответ агенту"_s;
}

std::optional<V2Request> ZuvexiPushPayload::answerRequest(const QString& actionIdentifier,
                                                          const std::optional<QString>& text) const
{
    // Whatever makes the payload unable to answer returns nothing before the path is checked, so a
    // bad path throws only when there is an answer to send.
    if (!reply)
        return std::nullopt;
    // A copy, so the template stays as it came and can be filled again.
    QMap<QString, QString> body = reply->body;
    // Tests that a number is present, not that it is non-zero: option 0 is a valid choice.
    if (const std::optional<qint64> n = optionIndex(actionIdentifier)) {
        if (!reply->optionField)
            return std::nullopt;
        QString value;
        // Values come before the button titles, index by index. With one value and two actions,
        // option 0 sends the value and option 1 sends the second title; a negative or larger
        // number gives nothing.
        if (reply->values && *n >= 0 && *n < reply->values->size())
            value = reply->values->at(*n);
        else if (*n >= 0 && *n < actions.size())
            value = actions.at(*n);
        else
            return std::nullopt;
        // Replaces whatever the template already holds under this key.
        body.insert(*reply->optionField, value);
    } else if (actionIdentifier == replyActionIdentifier) {
        if (!reply->textField || !text)
            return std::nullopt;
        const QString trimmed = text->trimmed();
        // Text of white space alone is no answer.
        if (trimmed.isEmpty())
            return std::nullopt;
        body.insert(*reply->textField, trimmed);
    } else {
        return std::nullopt;
    }
    // The path comes from the console's payload: it is sent only when it stays on the V2 routes.
    if (!isSafeV2Path(reply->path))
        throw refusedPathFailure();
    QJsonObject object; // keeps its keys sorted
    for (auto it = body.begin(); it != body.end(); ++it)
        object.insert(it.key(), it.value());
    // With no content type, isUpload() is false and the body goes out as an ordinary request, not
    // as raw bytes.
    return V2Request{u"POST"_s, reply->path, {}, QJsonDocument(object).toJson(QJsonDocument::Compact), std::nullopt};
}

bool ZuvexiPushPayload::operator==(const ZuvexiPushPayload& other) const
{
    // Presence is compared first, so the contents are read only when both sides have them.
    auto same = [](const auto& a, const auto& b) { return a.has_value() == b.has_value() && (!a || *a == *b); };
    return kind == other.kind && key == other.key && same(link, other.link) && projectId == other.projectId
        && actions == other.actions && textReply == other.textReply && same(reply, other.reply);
}

size_t qHash(const ZuvexiPushPayload& payload, size_t seed) noexcept
{
    // Must not take in anything operator== ignores, or equal payloads would hash apart. The
    // presence flags and the list's size keep absent and empty parts distinct.
    size_t h = qHashMulti(seed, json::enumToWire(payload.kind), payload.key.has_value(), payload.key.value_or(QString()),
                          payload.link.has_value());
    if (payload.link)
        h = V2::qHash(*payload.link, h);
    h = qHashMulti(h, payload.projectId.has_value(), payload.projectId.value_or(QString()), payload.actions.size());
    for (const QString& action : payload.actions)
        h = qHash(action, h);
    h = qHashMulti(h, payload.textReply, payload.reply.has_value());
    if (payload.reply)
        h = V2::qHash(*payload.reply, h);
    return h;
}

} // namespace zuvex
