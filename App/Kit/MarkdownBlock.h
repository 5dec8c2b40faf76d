#pragma once

#include "App/Kit/TextCache.h"
#include "ZuvexCore/Support/Json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zuvex {

//! One block of a Markdown text. The list of blocks is flat: list items carry their depth,
//! and a quote keeps its inner text as raw Markdown. Inline syntax stays untouched.
struct MarkdownBlock
{
    enum class Kind { paragraph, heading, bullets, numbered, quote, code, table, rule };

    struct ListItem
    {
        QString text;
        int depth = 0;
        //! Absent for a plain item; the state of its task box otherwise.
        std::optional<bool> checked;

        bool operator==(const ListItem&) const = default;
    };

    //! What the block cache holds for one text.
    struct Parsed
    {
        QList<MarkdownBlock> blocks;
    };

    Kind kind = Kind::paragraph;
    //! paragraph, heading, quote and code.
    QString text;
    //! heading: 1 to 6.
    int level = 0;
    //! bullets and numbered.
    QList<ListItem> items;
    //! numbered: the number of the first item.
    qint64 start = 1;
    //! code: absent when the opening fence names no language.
    std::optional<QString> language;
    //! table: every row has as many cells as the header.
    QStringList header;
    QList<QStringList> rows;

    bool operator==(const MarkdownBlock&) const = default;

    static MarkdownBlock paragraph(QString text);
    static MarkdownBlock heading(int level, QString text);
    static MarkdownBlock bullets(QList<ListItem> items);
    static MarkdownBlock numbered(QList<ListItem> items, qint64 start);
    static MarkdownBlock quote(QString text);
    static MarkdownBlock code(QString text, std::optional<QString> language);
    static MarkdownBlock table(QStringList header, QList<QStringList> rows);
    static MarkdownBlock rule();

    //! Cuts a Markdown text into blocks in one pass over its lines; never fails.
    static QList<MarkdownBlock> parse(const QString& markdown);
    //! The cells of one trimmed table line.
    static QStringList splitRow(QStringView line);

    //! The blocks of this exact text from the cache, parsing and storing them on a miss.
    static QList<MarkdownBlock> parseCached(const QString& markdown);
    static TextCache<Parsed>& cache();
};
// Described so that blocks hash as they compare.
BOOST_DESCRIBE_STRUCT(MarkdownBlock::ListItem, (), (text, depth, checked))
BOOST_DESCRIBE_STRUCT(MarkdownBlock, (), (kind, text, level, items, start, language, header, rows))

} // namespace zuvex

// Every member is a Qt container or a plain value; lists of blocks grow by moving bytes.
Q_DECLARE_TYPEINFO(zuvex::MarkdownBlock::ListItem, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(zuvex::MarkdownBlock, Q_RELOCATABLE_TYPE);
