/*
 * Shows a local file in a modal window as a picture, as read-only text or as a note. The kind is
 * settled once, while the members are initialised, and the constructor then builds the one
 * matching body under a common header. The contents are read again for display, since the first
 * look keeps nothing but the kind.
 */
#include "App/Cabinet/FilePreview.h"

#include "App/Cabinet/FilesLogic.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"

#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStringDecoder>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// Reads the whole file and returns its text, or nothing when it cannot be opened or is not text.
// An empty file gives an empty string, which still counts as text.
std::optional<QString> textOf(const QString& localPath)
{
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // NUL is valid in UTF-8, so the decoder would let it pass; this test is what turns such binary
    // data away.
    if (bytes.contains('\0'))
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error instead of bytes kept for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    // Decoding happens when the result becomes a QString, so the error can be asked for only after
    // that line.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

FilePreview::Kind FilePreview::kindOf(const QString& localPath)
{
    // Pictures are tried first, so a text-based picture format that Qt can read is shown as a
    // picture.
    if (QImageReader(localPath).canRead())
        return Kind::image;
    return textOf(localPath) ? Kind::text : Kind::other;
}

// m_kind is worked out from the member, because the parameter has been moved from by then;
// m_localPath must therefore stay declared before m_kind.
FilePreview::FilePreview(QString localPath, QString name, QWidget* parent)
    : QDialog(parent), m_localPath(std::move(localPath)), m_kind(kindOf(m_localPath))
{
    setObjectName(u"filePreview"_s);
    setWindowTitle(name);
    setWindowModality(Qt::WindowModal);
    // The dialog deletes itself once closed, also through reject(), so callers must not keep the
    // pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(560, 420);
    resize(860, 680);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = new KitLabel(name, Theme::font(Theme::bodySize, QFont::DemiBold));
    title->setObjectName(u"previewTitle"_s);
    header->addWidget(title, 1);
    // This affects the button alone: a file that could run still gets its body below, chosen by
    // m_kind.
    if (!FilesLogic::mayRun(m_localPath)) {
        auto* elsewhere = new ZuvexButton(ZuvexButton::Kind::bordered, u"Открыть в другом приложении"_s);
        elsewhere->setObjectName(u"openElsewhere"_s);
        connect(elsewhere, &QPushButton::clicked, this,
                [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_localPath)); });
        header->addWidget(elsewhere);
    }
    auto* done = new ZuvexButton(ZuvexButton::Kind::bordered, u"Готово"_s);
    done->setObjectName(u"doneButton"_s);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(done);
    layout->addLayout(header);

    switch (m_kind) {
    case Kind::image: {
        auto* scroll = new QScrollArea;
        scroll->setObjectName(u"previewImage"_s);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setAlignment(Qt::AlignCenter);
        auto* image = new QLabel;
        image->setPixmap(QPixmap::fromImage(QImageReader(m_localPath).read()));
        // The scroll area sizes the label as it takes it, so the pixmap is set beforehand; larger
        // pictures scroll at their own size.
        scroll->setWidget(image);
        layout->addWidget(scroll, 1);
        break;
    }
    case Kind::text: {
        auto* text = new QPlainTextEdit(textOf(m_localPath).value_or(QString()));
        text->setObjectName(u"previewText"_s);
        text->setReadOnly(true);
        text->setFont(Theme::monospace(Theme::calloutSize));
        layout->addWidget(text, 1);
        break;
    }
    case Kind::other: {
        auto* note = new KitLabel(u"Этот файл здесь не показать."_s, Theme::font(Theme::calloutSize),
                                  KitLabel::Ink::secondary);
        note->setObjectName(u"previewNote"_s);
        note->setAlignment(Qt::AlignCenter);
        layout->addWidget(note, 1);
        break;
    }
    }
}

} // namespace zuvex
