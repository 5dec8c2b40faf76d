#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! Inline Markdown after styling: the text as it reads, plus runs that cover it end to end.
//! A rich-text builder turns the runs into character formats without parsing again.
struct StyledText
{
    //! How a run is set apart on screen, on top of its emphasis and strikethrough.
    enum class Look {
        plain,
        //! The link colour and a single underline.
        link,
        //! A background of the primary colour at opacity 0.09.
        code,
    };

    struct Run
    {
        qsizetype start = 0;
        qsizetype length = 0;
        bool emphasis = false;
        bool strong = false;
        bool code = false;
        bool strikethrough = false;
        //! The target exactly as written, never resolved or opened here.
        std::optional<QString> link;
        Look look = Look::plain;

        bool operator==(const Run&) const = default;
    };

    QString text;
    QList<Run> runs;

    bool operator==(const StyledText&) const = default;

    //! The text as one unstyled run (none for an empty text).
    static StyledText plain(const QString& text);
};

} // namespace zuvex

Q_DECLARE_TYPEINFO(zuvex::StyledText::Run, Q_RELOCATABLE_TYPE);
