/*
 * Splits a pattern at '/' once and then compares request paths with it segment by segment, still
 * percent-encoded, so an encoded slash does not divide a segment.
 */
#include "tools/console/RoutePattern.h"

namespace zuvex::console {

RoutePattern::RoutePattern(const QString& pattern)
    : m_text(pattern)
{
    for (const QString& part : pattern.split(QLatin1Char('/'))) {
        Segment segment;
        // A bare {} is too short to name a capture and stays a literal.
        if (part.size() > 2 && part.startsWith(QLatin1Char('{')) && part.endsWith(QLatin1Char('}'))) {
            segment.capture = true;
            segment.name = part.mid(1, part.size() - 2);
        } else {
            segment.literal = part.toUtf8();
            // The empty part before the leading slash counts too: /api/{id} has two literals.
            ++m_literals;
        }
        m_segments.append(segment);
    }
}

std::optional<QHash<QString, QByteArray>> RoutePattern::match(const QByteArray& rawPath) const
{
    const QList<QByteArray> parts = rawPath.split('/');
    // A trailing slash adds an empty part, so /api/x/ does not match /api/x.
    if (parts.size() != m_segments.size())
        return std::nullopt;
    QHash<QString, QByteArray> captures;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const Segment& segment = m_segments[i];
        if (segment.capture) {
            if (parts[i].isEmpty())
                return std::nullopt;
            captures.insert(segment.name, parts[i]);
        } else if (parts[i] != segment.literal) {
            return std::nullopt;
        }
    }
    return captures;
}

} // namespace zuvex::console
