/*
 * Builds a made-up chat as one block of JSON text, with a set number of events. A builder object
 * lives only for one call of page(): build() plays turn after turn, each helper makes the payloads
 * of one part of a turn, and all of them end in add(), which numbers the event and appends it to
 * the shared text. The running number also feeds tool ids, outputs and durations, so the order of
 * calls shapes the content. Nothing depends on a clock or on chance: the same count gives the same
 * bytes, so separate calls can be compared.
 */
#pragma once

// A long chat of realistic session events, as the console records them: turns of prompts,
// thinking, text, tool calls with their output, permission requests, sub-agents with their own
// rows and progress reports, and turn results with the context fill.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace zuvex::bench {

// Not for use as an object: the constructor is private, and page() is the only way in.
class FeedChat
{
public:
    //! {"lastSeq":N,"state":"idle","events":[...]} with `count` events, written piece by piece
    //! so that building it holds little more than the text itself.
    static QByteArray page(int count)
    {
        FeedChat chat(count);
        chat.build();
        // Closes the array and object that the constructor opened. A count of 0 or less gives an
        // empty array and lastSeq 0.
        chat.m_bytes += "],\"lastSeq\":" + QByteArray::number(chat.m_seq) + ",\"state\":\"idle\"}";
        // Appending can leave spare capacity behind; it is given back before the caller keeps the
        // text.
        chat.m_bytes.squeeze();
        return chat.m_bytes;
    }

private:
    explicit FeedChat(int count) : m_count(count) { m_bytes = "{\"events\":["; }

    // m_seq is both the last number given out and the count of events written, so this holds right
    // after event m_count.
    bool full() const { return m_seq >= m_count; }

    void add(const char* type, QJsonObject payload)
    {
        // The limit is enforced here alone, so the helpers needn't check it. The chat may
        // therefore stop in mid-turn, with a tool_use that has no result.
        if (full())
            return;
        // Raised before use, so numbers run from 1 without gaps, and the comma below is left out
        // only before event 1.
        ++m_seq;
        const QJsonObject event{{QStringLiteral("seq"), m_seq},
                                {QStringLiteral("type"), QLatin1StringView(type)},
                                {QStringLiteral("payload"), payload},
                                {QStringLiteral("ts"), 1765000000000.0 + m_seq * 731.5}};
        if (m_seq > 1)
            m_bytes += ',';
        m_bytes += QJsonDocument(event).toJson(QJsonDocument::Compact);
    }

    static QString output(int seed, int lines)
    {
        QString out;
        for (int line = 0; line < lines; ++line)
            out += QStringLiteral("src/module_%1/file_%2.cpp:%3: собрано без предупреждений, время %4 мс\n")
                       .arg(seed % 17)
                       .arg(line)
                       .arg(line * 13 + seed % 7)
                       .arg(line * 3 + 1);
        return out;
    }

    void tool(const QString& name, const QString& parent, int lines)
    {
        // The number the tool_use event is about to get, which keeps ids unique. Called with m_seq
        // at 3, the id is toolu_4, the call is event 4 and its result event 5.
        const QString id = QStringLiteral("toolu_%1").arg(m_seq + 1);
        QJsonObject use{{QStringLiteral("toolUseId"), id},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("input"), QJsonObject{{QStringLiteral("command"), QStringLiteral("cmake --build build -j8 && ctest")},
                                                              {QStringLiteral("description"), QStringLiteral("Собрать и прогнать тесты")}}},
                        {QStringLiteral("display"), QJsonObject{{QStringLiteral("kind"), QStringLiteral("bash")},
                                                                {QStringLiteral("title"), name},
                                                                {QStringLiteral("subtitle"), QStringLiteral("build")}}}};
        if (name == QLatin1StringView("Edit"))
            use.insert(QStringLiteral("edit"), QJsonObject{{QStringLiteral("added"), 3}, {QStringLiteral("removed"), 1}});
        // Built before either event is added, so its figures come from the same m_seq as the id.
        QJsonObject result{{QStringLiteral("toolUseId"), id},
                           {QStringLiteral("content"), output(m_seq, lines)},
                           {QStringLiteral("isError"), m_seq % 23 == 0},
                           {QStringLiteral("durationMs"), 120 + m_seq % 900}};
        // Both halves carry the parent's id, or the call and its result would land on different
        // levels.
        if (!parent.isEmpty()) {
            use.insert(QStringLiteral("parentToolUseId"), parent);
            result.insert(QStringLiteral("parentToolUseId"), parent);
        }
        add("tool_use", use);
        add("tool_result", result);
    }

    void subagent(int turn)
    {
        // Must be taken before the first add(): every step below names it as its parent, while
        // m_seq moves on.
        const QString id = QStringLiteral("toolu_%1").arg(m_seq + 1);
        add("tool_use", {{QStringLiteral("toolUseId"), id},
                         {QStringLiteral("name"), QStringLiteral("Agent")},
                         {QStringLiteral("input"), QJsonObject{{QStringLiteral("description"), QStringLiteral("Найти причину падения")},
                                                               {QStringLiteral("subagent_type"), QStringLiteral("explore")},
                                                               {QStringLiteral("prompt"), QStringLiteral("Найди, где создаётся клиент и почему ответ живёт дольше")}}}});
        for (int step = 0; step < 4; ++step) {
            add("thinking", {{QStringLiteral("text"), QStringLiteral("Смотрю следующий файл.")}, {QStringLiteral("parentToolUseId"), id}});
            tool(QStringLiteral("Grep"), id, 6);
            // One taskId for all four reports, with running totals: 1000 to 4000 tokens and 1 to 4
            // tool uses, the last matching the toolUses of the final result.
            add("task_progress", {{QStringLiteral("taskId"), QStringLiteral("task_%1").arg(turn)},
                                  {QStringLiteral("toolUseId"), id},
                                  {QStringLiteral("phase"), QStringLiteral("updated")},
                                  {QStringLiteral("tokens"), 1000 * (step + 1)},
                                  {QStringLiteral("toolUses"), step + 1},
                                  {QStringLiteral("lastTool"), QStringLiteral("Grep")},
                                  {QStringLiteral("summary"), QStringLiteral("Ищет вызовы")}});
        }
        add("tool_result", {{QStringLiteral("toolUseId"), id},
                            {QStringLiteral("content"), QStringLiteral("Причина: клиент живёт дольше ответа.\n\nagentId: sub-%1").arg(turn)},
                            {QStringLiteral("agent"), QJsonObject{{QStringLiteral("status"), QStringLiteral("completed")},
                                                                  {QStringLiteral("model"), QStringLiteral("sonnet")},
                                                                  {QStringLiteral("tokens"), 5200},
                                                                  {QStringLiteral("toolUses"), 4},
                                                                  {QStringLiteral("durationMs"), 6000}}}});
    }

    void build()
    {
        // A turn has 11 events, plus 18 with a sub-agent and 2 with a permission request. Turn 0
        // has both, 31 in all; the mix repeats every 12 turns, or 194 events.
        for (int turn = 0; !full(); ++turn) {
            add("user", {{QStringLiteral("text"), QStringLiteral("Почини падающий тест и прогони сборку ещё раз, пожалуйста.")}});
            add("thinking", {{QStringLiteral("text"), QStringLiteral("Нужно сначала посмотреть, где создаётся клиент, затем проверить время жизни ответа.")}});
            add("text", {{QStringLiteral("text"), QStringLiteral("Проверяю сборку и падающий тест: похоже, дело в порядке инициализации. ").repeated(1 + turn % 3)}});
            tool(QStringLiteral("Read"), {}, 40);
            if (turn % 4 == 0)
                subagent(turn);
            if (turn % 3 == 0) {
                // At most one request per turn, so the turn number is enough to keep its id
                // unique.
                const QString request = QStringLiteral("perm_%1").arg(turn);
                add("permission_request", {{QStringLiteral("requestId"), request},
                                           {QStringLiteral("name"), QStringLiteral("Edit")},
                                           {QStringLiteral("input"), QJsonObject{{QStringLiteral("file_path"), QStringLiteral("src/login.ts")}}}});
                add("permission_decision", {{QStringLiteral("requestId"), request}, {QStringLiteral("decision"), QStringLiteral("allow")}});
            }
            tool(QStringLiteral("Edit"), {}, 2);
            tool(QStringLiteral("Bash"), {}, 20);
            add("text", {{QStringLiteral("text"), QStringLiteral("Готово: пароль больше не обрезается, тесты проходят.")}});
            // Cost, duration and context fill grow slightly with each turn, so no two results are
            // equal.
            add("result", {{QStringLiteral("text"), QStringLiteral("Готово")},
                           {QStringLiteral("costUsd"), 0.0421 + turn * 1e-5},
                           {QStringLiteral("durationMs"), 18250 + turn},
                           {QStringLiteral("tokens"), QJsonObject{{QStringLiteral("input"), 15234}, {QStringLiteral("output"), 1822}, {QStringLiteral("total"), 17056}}},
                           {QStringLiteral("context"), QJsonObject{{QStringLiteral("used"), 48211 + turn}, {QStringLiteral("window"), 200000}}}});
        }
    }

    int m_count;
    qint64 m_seq = 0;
    QByteArray m_bytes;
};

} // namespace zuvex::bench
