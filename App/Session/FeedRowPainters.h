#pragma once

#include "App/Kit/FeedRichText.h"
#include "App/Kit/FeedRowPainter.h"
#include "App/Session/AgentText.h"
#include "App/Session/FeedLook.h"
#include "ZuvexCore/Live/FeedRow.h"
#include "ZuvexCore/Live/SubagentRun.h"

#include <QStaticText>

#include <memory>

namespace zuvex {

//! The view state bits of feed rows, kept by the view per row id.
namespace RowState {
inline constexpr quint32 thinkingExpanded = 1u << 0;
inline constexpr quint32 inputOpen = 1u << 1;
inline constexpr quint32 outputOpen = 1u << 2;
//! The task of a sub-agent is shown on its feed page.
inline constexpr quint32 promptOpen = 1u << 3;
} // namespace RowState

//! Drawing pieces the feed's painters share.
namespace FeedPaint {
QColor faded(QColor color, double opacity);
RichText::Style textStyle(const FeedLook& look, qreal size, const QColor& color);
//! A box of a document drawn apart: clipped to its rounded rectangle and scrolled sideways.
struct Inset
{
    QRectF box;
    qreal offset = 0;
};
//! Draws a document at `origin` with the selection of its `index`-th selectable text; what
//! lies in an inset (document coordinates) is drawn inside it only, and nothing beyond `width`.
void paintDocument(QPainter& painter, const QTextDocument* document, QPointF origin, const FeedPaintState& state,
                   int index, const QColor& color, const QList<Inset>& insets = {}, qreal width = -1);
//! One line of text in a font and colour, elided at the end to a width when asked.
void drawLine(QPainter& painter, const QFont& font, const QColor& color, QPointF topLeft, const QString& text,
              qreal maxWidth = -1);
QColor toneColor(const FeedLook& look, AgentTone tone);
} // namespace FeedPaint

//! The frame with a coloured dot that assistant texts, errors and tool calls share.
struct Step
{
    static constexpr qreal dot = 7;
    static constexpr qreal dotTop = 7;
    static constexpr qreal spacing = 10;
    static constexpr qreal maxContent = 860;

    static qreal contentLeft() { return dot + spacing; }
    static qreal contentWidth(qreal width) { return std::clamp(width - contentLeft(), 40.0, maxContent); }
    static void paintDot(QPainter& painter, const QColor& color);
};

//! Makes the painter of one feed row and, for a streamed delta, updates it in place.
class FeedRowPainters final
{
public:
    FeedRowPainters() = delete;

    //! `run` is the row's sub-agent run when it is drawn as an agent card. A streaming text says
    //! "печатает…" only while `streamLive`: the chat's stream reaches the console.
    static std::unique_ptr<FeedRowPainter> make(const FeedRow& row, const SubagentRun* run, quint32 state,
                                                std::shared_ptr<const FeedLook> look, bool streamLive = true);
    static bool refresh(FeedRowPainter& painter, const FeedRow& row, const SubagentRun* run, bool streamLive = true);
    //! A height guess from the row's data alone.
    static qreal estimate(const FeedRow& row, const SubagentRun* run, qreal width, const FeedLook& look);
};

} // namespace zuvex
