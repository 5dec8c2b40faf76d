#pragma once

#include "App/Kit/MarkdownBlock.h"

#include <QScrollArea>
#include <QWidget>

class QVBoxLayout;

namespace zuvex {

//! Markdown inside a larger layout: runs of text blocks as one selectable text each, code
//! blocks, tables and rules as views of their own.
class MarkdownView final : public QWidget
{
    Q_OBJECT

public:
    struct Segment
    {
        enum class Kind { text, block };
        Kind kind = Kind::text;
        QList<MarkdownBlock> blocks;  // text: the run; block: the one block

        bool operator==(const Segment&) const = default;
    };

    //! Paragraphs, headings, lists and quotes join a run; code, tables and rules stand alone.
    static QList<Segment> segments(const QList<MarkdownBlock>& blocks);

    MarkdownView(QString text, double size, bool document, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(QString text);
    //! Only http and https links open; mailto addresses stay text.
    void setWebLinksOnly(bool webOnly);

private:
    void rebuild();

    QString m_text;
    double m_size;
    bool m_document;
    bool m_webLinksOnly = false;
    QVBoxLayout* m_layout;
};

//! A whole Markdown document in its own scroll view, its column at most 760 points wide.
class MarkdownDocument final : public QScrollArea
{
    Q_OBJECT

public:
    explicit MarkdownDocument(QString text, QWidget* parent = nullptr);
    MarkdownView* view() const { return m_view; }

private:
    MarkdownView* m_view;
};

} // namespace zuvex
