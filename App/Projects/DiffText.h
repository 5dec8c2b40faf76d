#pragma once

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

namespace zuvex {

class DiffHighlighter;

//! Unified-diff text, read-only and selectable, each line in the colour of its kind, on the
//! faint fill; only the first 4000 lines are shown, laid out as they come on screen.
class DiffText final : public QWidget
{
    Q_OBJECT

public:
    explicit DiffText(const QString& diff, QWidget* parent = nullptr);

    const QStringList& lines() const { return m_lines; }
    QPlainTextEdit* text() const { return m_text; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QStringList m_lines;
    QPlainTextEdit* m_text;
    DiffHighlighter* m_highlighter;
};

} // namespace zuvex
