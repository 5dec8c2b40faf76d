#include "ZuvexCore/Live/ToolRow.h"

#include <QStringEncoder>

namespace zuvex {

// Written straight into a block of the exact size: a larger block made first and shrunk or
// copied from would leave holes in the heap between the rows' blocks.
QByteArray ToolOutput::utf8(const QString& text)
{
    qsizetype size = 0;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80)
            size += 1;
        else if (unit < 0x800)
            size += 2;
        else if (QChar::isHighSurrogate(unit) && i + 1 < length && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            size += 4;
            ++i;
        } else {
            size += 3; // a lone surrogate is written as U+FFFD
        }
    }
    QByteArray bytes(size, Qt::Uninitialized);
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const char* end = encoder.appendToBuffer(bytes.data(), text);
    if (end - bytes.constData() != size)
        return text.toUtf8(); // never expected; the encoder's own sizing is the safe fallback
    return bytes;
}

} // namespace zuvex
