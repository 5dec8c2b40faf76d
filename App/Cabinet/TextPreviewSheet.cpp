/*
 * Builds a window-modal dialog that shows one Markdown text under a title row. All the work
 * happens in the constructor; afterwards the sheet only keeps its preview and waits to be closed.
 * The widgets and the header row start without a parent, and adding them to the layouts hands them
 * to the dialog, so nothing is deleted by hand.
 */
#include "App/Cabinet/TextPreviewSheet.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/MarkdownView.h"
#include "App/Kit/Panel.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

TextPreviewSheet::TextPreviewSheet(TextPreview preview, QWidget* parent) : QDialog(parent), m_preview(std::move(preview))
{
    setObjectName(u"textPreview"_s);
    // The parameter was moved from in the initialiser list, so the body must read m_preview, not
    // preview.
    setWindowTitle(m_preview.name);
    setWindowModality(Qt::WindowModal);
    // Closing destroys the sheet, reject() included, so it has to be created with new and no plain
    // pointer to it may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(760, 560);
    resize(860, 720);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* title = new KitLabel(m_preview.name, Theme::font(Theme::bodySize, QFont::DemiBold));
    title->setObjectName(u"previewTitle"_s);
    header->addWidget(title, 1);
    auto* done = new ZuvexButton(ZuvexButton::Kind::bordered, u"Готово"_s);
    done->setObjectName(u"doneButton"_s);
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(done);
    layout->addLayout(header);

    auto* panel = new Panel({.fill = 0.5, .inset = false});
    auto* inside = new QVBoxLayout(panel);
    inside->setContentsMargins(1, 1, 1, 1);
    auto* document = new MarkdownDocument(m_preview.text);
    document->setObjectName(u"previewText"_s);
    document->setFrameShape(QFrame::NoFrame);
    // Without its own background the viewport lets the panel's fill show behind the text.
    document->viewport()->setAutoFillBackground(false);
    inside->addWidget(document);
    layout->addWidget(panel, 1);
}

} // namespace zuvex
