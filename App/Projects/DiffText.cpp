#include "App/Projects/DiffText.h"

#include "App/Projects/DiffLines.h"
#include "App/Projects/ExplorerPieces.h"
#include "App/Projects/FileContent.h"
#include "App/Projects/FileContentText.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

//! Colours each block, one diff line, by its first characters.
class DiffHighlighter final : public QSyntaxHighlighter
{
public:
    DiffHighlighter(QTextDocument* document, Tokens tokens, QList<DiffLineClass> classes)
        : QSyntaxHighlighter(document), m_tokens(std::move(tokens)), m_classes(std::move(classes))
    {
    }
    void setTokens(Tokens tokens)
    {
        m_tokens = std::move(tokens);
        rehighlight();
    }

protected:
    void highlightBlock(const QString& text) override
    {
        const int block = currentBlock().blockNumber();
        if (text.isEmpty() || block < 0 || block >= m_classes.size())
            return;
        QTextCharFormat format;
        format.setForeground(diffClassColor(m_classes.at(block), m_tokens));
        setFormat(0, int(text.size()), format);
    }

private:
    Tokens m_tokens;
    //! By block: a line broken for its length keeps its own line's colour in every piece.
    QList<DiffLineClass> m_classes;
};

DiffText::DiffText(const QString& diff, QWidget* parent)
    : QWidget(parent), m_lines(diffLines(diff)), m_text(makeExplorerText(nullptr)), m_highlighter(nullptr)
{
    setObjectName(u"diffText"_s);
    m_text->setObjectName(u"diffLines"_s);
    m_text->setAccessibleName(u"Правки"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(explorerPanel(m_text, 1, this));
    QStringList pieces;
    QList<DiffLineClass> classes;
    for (const QString& line : std::as_const(m_lines)) {
        const DiffLineClass kind = diffLineClass(line);
        // Breaks only lines longer than the limit; each piece is one block.
        const QStringList broken = FileContentText::shownText(line).split(u'\n');
        for (const QString& piece : broken) {
            pieces.append(piece);
            classes.append(kind);
        }
    }
    // The highlighter is set before the text, so that each line is coloured as it is added.
    m_highlighter = new DiffHighlighter(m_text->document(), Theme::tokens(), std::move(classes));
    m_text->setPlainText(pieces.join(u'\n'));
}

void DiffText::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_highlighter)
        m_highlighter->setTokens(Theme::tokens());
}

} // namespace zuvex
