#include "ZuvexCore/Live/ToolRow.h"

#include <QStringEncoder>

namespace zuvex {

// Written straight into a block of the exact size: a larger block made first and shrunk or
// copied from would leave holes in the heap between the rows' blocks.
QByteArray ToolOutput::utf8(const QString& text)
{
    // Every unit takes one byte, one more from U+0080 and another from U+0800; a valid surrogate
    // pair then counts six where it takes four (a lone surrogate is written as U+FFFD, three).
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype length = text.size();
    qsizetype size = length;
    bool surrogates = false;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = units[i];
        size += (unit >= 0x80) + (unit >= 0x800);
        surrogates |= (unit & 0xF800) == 0xD800;
    }
    if (surrogates) {
        for (qsizetype i = 0; i + 1 < length; ++i) {
            if (QChar::isHighSurrogate(units[i]) && QChar::isLowSurrogate(units[i + 1])) {
                size -= 2;
                ++i;
            }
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
