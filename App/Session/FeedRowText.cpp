/*
 * Turns feed row data into the strings, tones and look choices that a chat feed shows, without
 * drawing anything. The functions keep no state between calls, so they can be called in any order,
 * and a changed row is handled by calling them again with the new values. Long text is cut on
 * user-perceived character boundaries by one helper, which serves both the input and output blocks
 * and the comparison that hides a repeated subtitle. Absent optionals lead to a fallback word, a
 * skipped part or an empty string.
 */
#include "App/Session/FeedRowText.h"

#include "ZuvexCore/Live/SubagentRun.h"

#include <QTextBoundaryFinder>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The end (in UTF-16 units) of the first `count` user-perceived characters, or -1 when the text
// has no more than that many.
qsizetype graphemeCut(const QString& text, qsizetype count)
{
    // Each user-perceived character takes at least one UTF-16 unit, so a text this short cannot
    // exceed the count and needs no boundary scan.
    if (text.size() <= count)
        return -1;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    while (seen < count) {
        if (finder.toNextBoundary() < 0)
            return -1;
        ++seen;
    }
    // Landing exactly on the end means the text has exactly `count` characters, so nothing is to
    // be cut.
    return finder.position() < text.size() ? finder.position() : -1;
}

QString firstCharacters(const QString& text, qsizetype count)
{
    const qsizetype cut = graphemeCut(text, count);
    return cut < 0 ? text : text.left(cut);
}

// Puts the prefix at the start and after every line feed: "a\nb" with "- " gives "- a\n- b". A
// trailing line feed therefore leaves a bare prefix at the end.
QString prefixedLines(const QString& text, QStringView prefix)
{
    QString out;
    out.reserve(text.size() + 8);
    out += prefix;
    for (QChar c : text) {
        out += c;
        if (c == u'\n')
            out += prefix;
    }
    return out;
}

} // namespace

QString OwnerNameKey::defaultValue()
{
    return u"Вы"_s;
}

QString OwnerNameKey::value(const std::optional<ModelCatalogue>& catalogue)
{
    if (catalogue && catalogue->owner && !catalogue->owner->isEmpty())
        return *catalogue->owner;
    return defaultValue();
}

FeedTextSizes FeedTextSizes::fromStored(std::optional<double> stored)
{
    FeedTextSizes sizes;
    // NaN would slip through the later std::max calls, so it is rejected here. Zero and negative
    // values pass and are raised by the floor: a scale of 8.2 gives 8.0 for messages, not 7.7.
    if (stored && std::isfinite(*stored))
        sizes.scale = *stored;
    return sizes;
}

double FeedTextSizes::message() const
{
    return std::max(scale - 0.5, floor);
}

double FeedTextSizes::thinking() const
{
    return std::max(scale - 1.5, floor);
}

// The order of the checks decides the result: a command wins over everything else, and a path only
// heads file content or an edit. An edit needs both strings; with one missing, the input falls
// through to the prompt or the general display text.
QString toolInputSummary(const JSONValue& input)
{
    if (const std::optional<QString> command = input.stringValue(u"command"_s))
        return *command;
    const std::optional<QString> path = input.stringValue(u"file_path"_s);
    const QString head = path ? *path + u"\n\n"_s : QString();
    if (const std::optional<QString> content = input.stringValue(u"content"_s))
        return head + *content;
    const std::optional<QString> oldString = input.stringValue(u"old_string"_s);
    const std::optional<QString> newString = input.stringValue(u"new_string"_s);
    if (oldString && newString)
        return head + prefixedLines(*oldString, u"- ") + u"\n\n"_s + prefixedLines(*newString, u"+ ");
    if (const std::optional<QString> prompt = input.stringValue(u"prompt"_s))
        return *prompt;
    if (input.isNull())
        return QString();
    return input.displayText();
}

QString ToolRowView::title(const ToolRow& tool)
{
    if (!tool.name.isEmpty())
        return tool.name;
    if (tool.display)
        return tool.display->title;
    return u"инструмент"_s;
}

QString ToolRowView::subtitle(const ToolRow& tool)
{
    if (!tool.display)
        return QString();
    const QString& subtitle = tool.display->subtitle;
    const QString command = tool.input.stringValue(u"command"_s).value_or(QString());
    // Only the first 24 characters of the subtitle are compared, so one that departs from the
    // command after that point still counts as a repetition and is hidden.
    if (!command.isEmpty() && !subtitle.isEmpty() && command.startsWith(firstCharacters(subtitle, 24)))
        return QString();
    return subtitle;
}

QString ToolRowView::countsText(const ToolRow& tool)
{
    if (!tool.added || !tool.removed || *tool.added + *tool.removed < 1)
        return QString();
    return u'+' + QString::number(*tool.added) + u" \u2212"_s + QString::number(*tool.removed);
}

StepTone ToolRowView::dot(const ToolRow& tool)
{
    if (tool.isError)
        return StepTone::danger;
    return tool.output ? StepTone::secondary : StepTone::ok;
}

QString IOBlock::shownText(const QString& text, bool open)
{
    QString shown = text;
    if (const qsizetype cut = graphemeCut(text, maxCharacters); cut >= 0)
        shown = text.left(cut) + u"\n…"_s;
    if (open)
        return shown;
    // Looks for the fifth line feed and cuts just before it. Seven lines show the first five,
    // while counterText gives "+2"; with fewer than five line feeds the text is returned whole.
    qsizetype at = -1;
    for (qsizetype line = 0; line < closedLines; ++line) {
        at = shown.indexOf(u'\n', at + 1);
        if (at < 0)
            return shown;
    }
    return shown.left(at);
}

QString IOBlock::counterText(const QString& text, bool open)
{
    const qsizetype pieces = text.count(u'\n') + 1;
    if (pieces <= closedLines)
        return QString();
    return open ? u"\u2212"_s : u'+' + QString::number(pieces - closedLines);
}

QString ThinkingRow::title(bool isStreaming)
{
    return isStreaming ? u"размышляет…"_s : u"размышление"_s;
}

QString ThinkingRow::preview(const QString& text)
{
    qsizetype begin = 0;
    // For text without a final line feed, `end` becomes the size and `begin` moves past it, which
    // ends the loop. A line of spaces counts as non-empty.
    while (begin <= text.size()) {
        qsizetype end = text.indexOf(u'\n', begin);
        if (end < 0)
            end = text.size();
        if (end > begin)
            return text.mid(begin, end - begin);
        begin = end + 1;
    }
    return QString();
}

QString ResultRow::line(std::optional<double> cost, std::optional<qint64> tokens, std::optional<double> durationMs)
{
    QStringList parts;
    // QString::asprintf writes a point whatever the locale, hence the replacement: 12340 ms reads
    // "12,3 с".
    if (durationMs)
        parts.append(QString::asprintf("%.1f с", *durationMs / 1000.0).replace(u'.', u','));
    if (tokens)
        parts.append(interfaceLocale().toString(*tokens) + u" токенов"_s);
    if (cost && *cost > 0)
        parts.append(QString::asprintf("$%.4f", *cost));
    return u"✓ "_s + (parts.isEmpty() ? u"готово"_s : parts.join(u" · "_s));
}

FeedRowView::Look FeedRowView::look(const FeedRow& row, bool hasAgentRun)
{
    switch (row.kind()) {
    case FeedRow::Kind::user: return Look::bubble;
    case FeedRow::Kind::assistant: return Look::assistantStep;
    case FeedRow::Kind::thinking: return Look::thinking;
    case FeedRow::Kind::tool:
        // The kind check comes first because `as<ToolRow>()` is dereferenced without a test.
        return hasAgentRun && isAgentTool(row.as<ToolRow>()->name) ? Look::agentCard : Look::tool;
    case FeedRow::Kind::result: return Look::result;
    case FeedRow::Kind::error: return Look::errorStep;
    }
    return Look::errorStep;
}

QString FeedRowView::authorName(const FeedRow::User& user, const QString& owner)
{
    // Only an absent author falls back to the owner; an empty one is kept.
    return user.author ? *user.author : owner;
}

QString FeedRowView::authorLine(const FeedRow::User& user, const QString& owner, const QDateTime& now)
{
    return authorName(user, owner) + u" · "_s + relativeDateText(user.date, now);
}

QString FeedRowView::typingText()
{
    return u"печатает…"_s;
}

QString FeedRowView::errorTitle()
{
    return u"Ошибка"_s;
}

} // namespace zuvex
