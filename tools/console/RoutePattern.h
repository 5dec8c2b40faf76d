#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace zuvex::console {

//! A path pattern like "/api/sessions/{id}/prompt", matched against a raw request path:
//! a literal segment matches the same raw bytes, a {name} matches one non-empty raw segment.
class RoutePattern
{
public:
    explicit RoutePattern(const QString& pattern);

    const QString& text() const { return m_text; }
    //! The raw captures on a match.
    std::optional<QHash<QString, QByteArray>> match(const QByteArray& rawPath) const;
    //! More literal segments make a pattern more specific than one that captures there.
    int literalCount() const { return m_literals; }

private:
    struct Segment
    {
        bool capture = false;
        QByteArray literal;
        QString name;
    };

    QString m_text;
    QList<Segment> m_segments;
    int m_literals = 0;
};

} // namespace zuvex::console
