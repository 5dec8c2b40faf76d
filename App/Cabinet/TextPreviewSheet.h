#pragma once

#include <QDialog>

namespace zuvex {

//! One Markdown document of the exchange folder to read.
struct TextPreview
{
    QString name; //!< the sheet's title; also the preview's identity
    QString text;

    bool operator==(const TextPreview&) const = default;
};

//! A window-modal sheet with the document's name, "Готово" (also Esc) and its text rendered.
class TextPreviewSheet final : public QDialog
{
    Q_OBJECT

public:
    TextPreviewSheet(TextPreview preview, QWidget* parent);

    const TextPreview& preview() const { return m_preview; }

private:
    TextPreview m_preview;
};

} // namespace zuvex
