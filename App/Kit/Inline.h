#pragma once

#include "App/Kit/StyledText.h"
#include "App/Kit/TextCache.h"

#include <QString>

namespace zuvex {

//! Styling of inline Markdown: emphasis, strong emphasis, code, strikethrough and links.
//! Block syntax stays literal text and line feeds stay line feeds.
class Inline final
{
public:
    Inline() = delete;

    //! What the inline cache holds for one text.
    struct Styled
    {
        StyledText value;
    };

    //! The styled text of this exact text from the cache, styling and storing it on a miss.
    static StyledText styled(const QString& text);
    //! Links bare addresses outside code spans, then reads the inline Markdown; uncached.
    static StyledText parse(const QString& text);
    static TextCache<Styled>& cache();
};

} // namespace zuvex
