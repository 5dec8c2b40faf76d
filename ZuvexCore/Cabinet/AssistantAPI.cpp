// The calls of the assistant's texts, board and known people.
#include "ZuvexCore/Cabinet/AssistantAPI.h"

#include "ZuvexCore/Relay/RelayAPI.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

struct AssistantText
{
    std::optional<QString> text;
};
BOOST_DESCRIBE_STRUCT(AssistantText, (), (text))

struct BoardResponse
{
    QList<BoardCard> cards;
};
BOOST_DESCRIBE_STRUCT(BoardResponse, (), (cards))

struct KnownResponse
{
    QList<KnownPerson> known;
};
BOOST_DESCRIBE_STRUCT(KnownResponse, (), (known))

// Whole-list saves encode the models themselves and never fall back to "{}": a failure throws
// JsonEncodeError before anything is sent.
template <class T>
QByteArray listBody(QLatin1StringView key, const QList<T>& list)
{
    return json::serialize(QJsonObject{{key, json::encode(list)}});
}

} // namespace

QCoro::Task<QString> AssistantAPI::assistantText(RelayAPI& api, QString part)
{
    const auto answer = co_await api.fetch<AssistantText>(u"/api/old/assistant/"_s + part);
    co_return answer.text.value_or(QString());
}

QCoro::Task<void> AssistantAPI::saveAssistantText(RelayAPI& api, QString part, QString text)
{
    QByteArray body = RelayAPI::jsonBody({{u"text"_s, JSONValue(std::move(text))}});
    co_await api.command(u"/api/old/assistant/"_s + part, "POST", std::move(body));
}

QCoro::Task<QList<BoardCard>> AssistantAPI::board(RelayAPI& api)
{
    co_return (co_await api.fetch<BoardResponse>(u"/api/old/assistant/board"_s)).cards;
}

QCoro::Task<void> AssistantAPI::saveBoard(RelayAPI& api, QList<BoardCard> cards)
{
    QByteArray body = listBody("cards"_L1, cards);
    co_await api.command(u"/api/old/assistant/board"_s, "POST", std::move(body));
}

QCoro::Task<QList<KnownPerson>> AssistantAPI::known(RelayAPI& api)
{
    co_return (co_await api.fetch<KnownResponse>(u"/api/old/assistant/known"_s)).known;
}

QCoro::Task<void> AssistantAPI::saveKnown(RelayAPI& api, QList<KnownPerson> people)
{
    QByteArray body = listBody("known"_L1, people);
    co_await api.command(u"/api/old/assistant/known"_s, "POST", std::move(body));
}

} // namespace zuvex
