#pragma once

#include "App/Kit/DateText.h"
#include "ZuvexCore/Live/FeedRow.h"
#include "ZuvexCore/Live/ToolRow.h"
#include "ZuvexCore/Relay/JSONValue.h"
#include "ZuvexCore/Relay/ModelCatalogue.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace zuvex {

//! The owner's display name under user messages that carry no author.
struct OwnerNameKey
{
    static QString defaultValue();
    //! The catalogue's owner when there is one (not empty), else the default.
    static QString value(const std::optional<ModelCatalogue>& catalogue);
};

//! Text sizes of a chat derived from "zuvex.textScale". A stored value that is absent or not a
//! finite number reads as the default, and no derived size falls below a readable floor.
struct FeedTextSizes
{
    static constexpr double defaultScale = 15.0;
    static constexpr double floor = 8.0;

    double scale = defaultScale;

    static FeedTextSizes fromStored(std::optional<double> stored);
    //! User, assistant and error texts.
    double message() const;
    //! Thinking text and a sub-agent's task.
    double thinking() const;
};

//! The short text shown for a tool call's JSON input.
QString toolInputSummary(const JSONValue& input);

//! How the dot of a step is coloured.
enum class StepTone { secondary, ok, danger };

//! The text rules of a tool call's row.
struct ToolRowView
{
    static QString title(const ToolRow& tool);
    static QString subtitle(const ToolRow& tool);
    //! "+12 −3", or empty unless both counts are known and add up to at least 1.
    static QString countsText(const ToolRow& tool);
    static StepTone dot(const ToolRow& tool);
};

//! The text rules of a tool call's input or output block.
struct IOBlock
{
    static constexpr qsizetype maxCharacters = 12000;
    static constexpr qsizetype closedLines = 5;

    //! At most 12,000 user-perceived characters (then a line feed and "…"), and only the first
    //! five lines while closed.
    static QString shownText(const QString& text, bool open);
    //! "+N" for the hidden lines, "−" while open; empty for five lines or fewer.
    static QString counterText(const QString& text, bool open);
};

//! The header texts of a thinking row.
struct ThinkingRow
{
    static QString title(bool isStreaming);
    //! The first non-empty line, shown while collapsed.
    static QString preview(const QString& text);
};

//! The line that closes a turn.
struct ResultRow
{
    static QString line(std::optional<double> cost, std::optional<qint64> tokens, std::optional<double> durationMs);
};

//! Which look a feed row takes.
struct FeedRowView
{
    enum class Look { bubble, assistantStep, thinking, tool, agentCard, result, errorStep };

    //! Tool calls that start a sub-agent are drawn as agent cards when the feed knows the run.
    static Look look(const FeedRow& row, bool hasAgentRun);
    //! The name under a user message: its author, else the owner name.
    static QString authorName(const FeedRow::User& user, const QString& owner);
    static QString authorLine(const FeedRow::User& user, const QString& owner,
                              const QDateTime& now = QDateTime::currentDateTime());
    static QString typingText();
    static QString errorTitle();
};

} // namespace zuvex
