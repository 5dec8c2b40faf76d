/*
 * Paints the two rows a chat feed shows besides its messages: a placeholder for an empty or
 * loading chat, and a button that asks for older rows. Both wrap their text with CentredText,
 * which keeps the result of layout for paint and for hit testing, so layout(width) has to run
 * before either. The painters hold a shared constant FeedLook for fonts and colours, and their
 * estimates go to FeedExtraRows::estimate, which guesses a height without wrapping.
 */
#include "App/Session/FeedExtraRows.h"

#include <QFontMetricsF>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

constexpr qreal placeholderTop = 60;
constexpr qreal placeholderSpacing = 8;
constexpr qreal spinnerSize = 16;
constexpr qreal headlineSize = 13;
constexpr qreal earlierBelow = 6;

//! A centred text wrapped to a width.
class CentredText
{
public:
    CentredText(QString text, QFont font) : m_text(std::move(text)), m_font(std::move(font)) {}

    // Wraps the text in a box 1e6 high, so that in practice the width alone limits it, and keeps
    // the bounding rectangle. The width is raised to at least 1 here and in paint, so both wrap
    // the same way.
    qreal layout(qreal width)
    {
        const QFontMetricsF metrics(m_font);
        m_rect = metrics.boundingRect(QRectF(0, 0, std::max<qreal>(width, 1), 1e6),
                                      Qt::AlignHCenter | Qt::TextWordWrap, m_text);
        m_width = width;
        return m_rect.height();
    }
    void paint(QPainter& painter, qreal top, const QColor& color) const
    {
        painter.setFont(m_font);
        painter.setPen(color);
        painter.drawText(QRectF(0, top, std::max<qreal>(m_width, 1), m_rect.height()),
                         Qt::AlignHCenter | Qt::TextWordWrap, m_text);
    }
    // The wrapped text's own rectangle, centred in the row and narrower than it when the text is
    // short, moved down by `top`.
    QRectF rect(qreal top) const { return m_rect.translated(0, top); }

private:
    QString m_text;
    QFont m_font;
    QRectF m_rect;
    qreal m_width = 0;
};

class PlaceholderPainter final : public FeedRowPainter
{
public:
    // The fonts come from m_look, which is declared first and so is set before the texts; the
    // `look` argument has been moved from by then.
    PlaceholderPainter(bool loaded, const QString& projectName, std::shared_ptr<const FeedLook> look)
        : m_look(std::move(look)), m_loaded(loaded),
          m_title(FeedExtraRows::newChatTitle(projectName), m_look->font(headlineSize, QFont::DemiBold)),
          m_hint(loaded ? FeedExtraRows::newChatHint() : FeedExtraRows::loadingText(),
                 m_look->font(FeedLook::calloutSize))
    {
    }

    // While loading, the spinner takes the title's place: the hint starts at 60 + 16 + 8 = 84.
    qreal layout(qreal width) override
    {
        m_width = width;
        qreal y = placeholderTop;
        y += m_loaded ? m_title.layout(width) : spinnerSize;
        m_hintTop = y + placeholderSpacing;
        return m_hintTop + m_hint.layout(width);
    }

    void paint(QPainter& painter, const FeedPaintState& state) const override
    {
        if (m_loaded) {
            m_title.paint(painter, placeholderTop, m_look->primary);
        } else {
            // The small indeterminate spinner: an arc that turns once a second.
            painter.setRenderHint(QPainter::Antialiasing);
            // Inset by 1.5 so that the 2-point stroke, 1 point of it outside the 13-point box,
            // stays within the 16-point square.
            const QRectF box((m_width - spinnerSize) / 2 + 1.5, placeholderTop + 1.5, spinnerSize - 3,
                             spinnerSize - 3);
            painter.setPen(QPen(m_look->line, 2));
            painter.drawEllipse(box);
            painter.setPen(QPen(m_look->secondary, 2, Qt::SolidLine, Qt::RoundCap));
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
            // Starting at 90 - turn makes the arc run clockwise: at 250 ms turn is 90 and the arc
            // starts at three o'clock, spanning 100 degrees clockwise.
            const int turn = int((state.nowMs % 1000) * 360 / 1000);
            painter.drawArc(box, (90 - turn) * 16, -100 * 16);
        }
        m_hint.paint(painter, m_hintTop, m_look->secondary);
    }

    bool animates(qint64) const override { return !m_loaded; }
    qreal estimate(qreal) const override { return FeedExtraRows::estimate(false, *m_look); }

private:
    std::shared_ptr<const FeedLook> m_look;
    bool m_loaded;
    CentredText m_title;
    CentredText m_hint;
    qreal m_width = 0;
    qreal m_hintTop = 0;
};

class EarlierPainter final : public FeedRowPainter
{
public:
    EarlierPainter(qsizetype hidden, std::shared_ptr<const FeedLook> look)
        : m_look(std::move(look)), m_text(FeedExtraRows::earlierText(hidden), m_look->font(FeedLook::captionSize))
    {
    }

    qreal layout(qreal width) override
    {
        m_height = m_text.layout(width);
        // The clickable area reaches 6 points past the text at the sides and 2 above and below,
        // not across the row.
        m_button = m_text.rect(0).adjusted(-6, -2, 6, 2);
        return m_height + earlierBelow;
    }

    void paint(QPainter& painter, const FeedPaintState& state) const override
    {
        // A plain button keeps its colour under the pointer.
        Q_UNUSED(state);
        m_text.paint(painter, 0, m_look->accentInk);
    }

    std::optional<FeedRowAction> actionAt(QPointF point) const override
    {
        if (!m_button.contains(point))
            return std::nullopt;
        return FeedRowAction{FeedRowAction::Kind::activate, 0, {}, FeedExtraRows::earlierAction, 1};
    }
    int partAt(QPointF point) const override { return m_button.contains(point) ? 1 : -1; }
    qreal estimate(qreal) const override { return FeedExtraRows::estimate(true, *m_look); }

private:
    std::shared_ptr<const FeedLook> m_look;
    CentredText m_text;
    QRectF m_button;
    qreal m_height = 0;
};

} // namespace

QString FeedExtraRows::newChatTitle(const QString& projectName)
{
    return u"Новый разговор · "_s + projectName;
}

QString FeedExtraRows::newChatHint()
{
    return u"Название можно не давать — чат назовётся по первой реплике."_s;
}

QString FeedExtraRows::loadingText()
{
    return u"Открываю разговор…"_s;
}

QString FeedExtraRows::earlierText(qsizetype hidden)
{
    return u"Показать более ранние — ещё "_s + QString::number(std::min<qsizetype>(hidden, 300));
}

std::unique_ptr<FeedRowPainter> FeedExtraRows::placeholder(bool loaded, QString projectName,
                                                           std::shared_ptr<const FeedLook> look)
{
    return std::make_unique<PlaceholderPainter>(loaded, projectName, std::move(look));
}

std::unique_ptr<FeedRowPainter> FeedExtraRows::earlier(qsizetype hidden, std::shared_ptr<const FeedLook> look)
{
    return std::make_unique<EarlierPainter>(hidden, std::move(look));
}

qreal FeedExtraRows::estimate(bool earlierRow, const FeedLook& look)
{
    const qreal caption = QFontMetricsF(look.font(FeedLook::captionSize)).height();
    if (earlierRow)
        return caption + earlierBelow;
    // The 18 stands in for the title or the spinner, whichever is shown, and the hint is taken as
    // one line high.
    return placeholderTop + 18 + placeholderSpacing + QFontMetricsF(look.font(FeedLook::calloutSize)).height();
}

} // namespace zuvex
