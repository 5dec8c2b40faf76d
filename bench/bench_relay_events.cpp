// Decoding a page of 10,000 realistic session events into RelayEvents with their payloads,
// against the raw parse of the same bytes.

#include "BenchRatio.h"

#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Support/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

QString longOutput(int i)
{
    QString out;
    for (int line = 0; line < 40; ++line)
        out += u"src/module_%1/file_%2.cpp:%3: собрано без предупреждений, время %4 мс\n"_s.arg(i % 17)
                   .arg(line)
                   .arg(line * 13 + i % 7)
                   .arg(line * 3 + 1);
    return out;
}

// The remainder of i by 6 picks the payload's shape. The cases must keep the order of the types
// array in makePage, or an event would carry the payload of another type.
QJsonObject payloadFor(int i)
{
    switch (i % 6) {
    case 0:
        return {{u"text"_s, u"Проверяю сборку и падающий тест: похоже, дело в порядке инициализации. "_s.repeated(1 + i % 3)}};
    case 1:
        return {{u"text"_s, u"Нужно сначала посмотреть, где создаётся клиент, затем проверить время жизни ответа."_s}};
    case 2:
        return {{u"name"_s, u"Bash"_s},
                {u"toolUseId"_s, u"toolu_%1"_s.arg(i)},
                {u"input"_s, QJsonObject{{u"command"_s, u"cmake --build build -j8 && ctest --output-on-failure"_s},
                                         {u"description"_s, u"Собрать и прогнать тесты"_s},
                                         {u"timeout"_s, 120000}}},
                {u"display"_s, QJsonObject{{u"kind"_s, u"bash"_s}, {u"title"_s, u"cmake --build build"_s},
                                           {u"subtitle"_s, u"Собрать и прогнать тесты"_s}}}};
    case 3:
        // The result answers the tool call just before it: event 9 names toolu_8, which event 8
        // used. Here i % 12 is either 3 or 9, so every second result is an error: event 15 is one,
        // event 9 is not.
        return {{u"toolUseId"_s, u"toolu_%1"_s.arg(i - 1)}, {u"content"_s, longOutput(i)}, {u"isError"_s, i % 12 == 3}};
    case 4:
        return {{u"name"_s, u"Edit"_s},
                {u"toolUseId"_s, u"toolu_%1"_s.arg(i)},
                {u"input"_s, QJsonObject{{u"file_path"_s, u"/srv/zuvex/src/login.ts"_s},
                                         {u"old_string"_s, u"password.trim()"_s},
                                         {u"new_string"_s, u"password"_s}}},
                {u"edit"_s, QJsonObject{{u"added"_s, 1}, {u"removed"_s, 1}}},
                {u"display"_s, QJsonObject{{u"kind"_s, u"edit"_s}, {u"title"_s, u"login.ts"_s}, {u"subtitle"_s, u"src"_s}}}};
    default:
        // Cost, duration and context use grow with i, so no two of these payloads are alike; event
        // 5 has a duration of 18255 and 48216 tokens of context used.
        return {{u"text"_s, u"Готово: пароль больше не обрезается."_s},
                {u"costUsd"_s, 0.0421 + i * 1e-5},
                {u"durationMs"_s, 18250 + i},
                {u"tokens"_s, QJsonObject{{u"input"_s, 15234}, {u"output"_s, 1822}, {u"total"_s, 17056}}},
                {u"context"_s, QJsonObject{{u"used"_s, 48211 + i}, {u"window"_s, 200000}}}};
    }
}

QByteArray makePage()
{
    static const char* const types[] = {"text", "thinking", "tool_use", "tool_result", "tool_use", "result"};
    QJsonArray events;
    // Numbering starts at 1, so the last event's seq equals the page's lastSeq of 10000. The page
    // holds 1,667 tool results with 40 lines of output each.
    for (int i = 1; i <= 10000; ++i) {
        events.append(QJsonObject{{u"seq"_s, i},
                                  {u"type"_s, QLatin1StringView(types[i % 6])},
                                  {u"payload"_s, payloadFor(i)},
                                  {u"ts"_s, 1765000000000.0 + i * 731.5}});
    }
    const QJsonObject page{{u"lastSeq"_s, 10000}, {u"state"_s, u"running"_s}, {u"events"_s, events}};
    // Compact, so that neither side spends time on indentation.
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

// Both benchmarks read these same bytes, which the ratio between them relies on.
const QByteArray& page()
{
    static const QByteArray bytes = makePage();
    return bytes;
}

void BM_RawParse(benchmark::State& state)
{
    zuvex::bench::rawParse(state, page());
}
BENCHMARK(BM_RawParse)->Unit(benchmark::kMillisecond);

void BM_EventPage(benchmark::State& state)
{
    for (auto _ : state) {
        auto decoded = zuvex::json::decodeBytes<zuvex::RelayAPI::EventPage>(page());
        // Checked in every iteration, so that a decoder that drops events is reported as an error
        // and not as a fast one.
        if (decoded.events.size() != 10000)
            state.SkipWithError("wrong event count");
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(state.iterations() * page().size());
}
BENCHMARK(BM_EventPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    page(); // built before any timing
    // The two names must be those of the registered benchmarks; the decode may take at most twice
    // the time of the raw parse.
    return zuvex::bench::runWithRatios(argc, argv, {{"event page decode / raw parse", "BM_EventPage", "BM_RawParse", 2.0}});
}
