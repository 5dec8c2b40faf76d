// The calls of the assistant's texts, board and known people.
#include "ZuvexCore/Cabinet/AssistantAPI.h"

#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

struct AssistantText
{
    // Optional, so an answer without a text can be told from one with a text until `assistantText`
    // folds both into a string.
    std::optional<QString> text;
};
BOOST_DESCRIBE_STRUCT(AssistantText, (), (text))

struct BoardResponse
{
    // Used for reading and for saving, so both directions keep one shape; renaming the member
    // changes both.
    QList<BoardCard> cards;
};
BOOST_DESCRIBE_STRUCT(BoardResponse, (), (cards))

struct KnownResponse
{
    QList<KnownPerson> known;
};
BOOST_DESCRIBE_STRUCT(KnownResponse, (), (known))

} // namespace

QCoro::Task<QString> AssistantAPI::assistantText(RelayAPI& api, QString part)
{
    auto fetchCall = api.fetch<AssistantText>(u"/api/old/assistant/"_s + part);
    const auto answer = co_await fetchCall;
    // The caller gets an empty string when there is no text and cannot tell that from a text that
    // is empty.
    co_return answer.text.value_or(QString());
}

QCoro::Task<void> AssistantAPI::saveAssistantText(RelayAPI& api, QString part, QString text)
{
    // The text is moved into the body, while `part` only selects the path, the same one
    // `assistantText` reads.
    QByteArray body = RelayAPI::jsonBody({{u"text"_s, JSONValue(std::move(text))}});
    auto commandCall = api.command(u"/api/old/assistant/"_s + part, "POST", std::move(body));
    co_await commandCall;
}

QCoro::Task<QList<BoardCard>> AssistantAPI::board(RelayAPI& api)
{
    auto fetchCall = api.fetch<BoardResponse>(u"/api/old/assistant/board"_s);
    co_return (co_await fetchCall).cards;
}

QCoro::Task<void> AssistantAPI::saveBoard(RelayAPI& api, QList<BoardCard> cards)
{
    // A failure throws JsonEncodeError before anything is sent; nothing falls back to "{}".
    QByteArray body = json::encodeBytes(BoardResponse{std::move(cards)});
    auto commandCall = api.command(u"/api/old/assistant/board"_s, "POST", std::move(body));
    co_await commandCall;
}

QCoro::Task<QList<KnownPerson>> AssistantAPI::known(RelayAPI& api)
{
    auto fetchCall = api.fetch<KnownResponse>(u"/api/old/assistant/known"_s);
    co_return (co_await fetchCall).known;
}

// Sends the list as given, not a difference, so the caller passes all the people it wants in the
// request. As in `saveBoard`, encoding comes first, and an error there means no request is made.
QCoro::Task<void> AssistantAPI::saveKnown(RelayAPI& api, QList<KnownPerson> people)
{
    QByteArray body = json::encodeBytes(KnownResponse{std::move(people)});
    auto commandCall = api.command(u"/api/old/assistant/known"_s, "POST", std::move(body));
    co_await commandCall;
}

} // namespace zuvex
