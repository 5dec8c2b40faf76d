#pragma once

#include "App/Kit/FeedRowPainter.h"
#include "App/Session/FeedLook.h"

#include <memory>

namespace zuvex {

//! The rows of a chat feed that are no feed rows: the placeholder of an empty chat and the
//! earlier-rows button above a window of the newest rows.
class FeedExtraRows final
{
public:
    FeedExtraRows() = delete;

    //! "Новый разговор · " and the project's name.
    static QString newChatTitle(const QString& projectName);
    static QString newChatHint();
    static QString loadingText();
    //! "Показать более ранние — ещё N", N being the hidden rows but at most 300.
    static QString earlierText(qsizetype hidden);
    //! The name of the earlier-rows button's action.
    static inline const QString earlierAction = QStringLiteral("earlier");

    //! While the history loads: a spinner over "Открываю разговор…"; once read: the title and hint.
    static std::unique_ptr<FeedRowPainter> placeholder(bool loaded, QString projectName,
                                                       std::shared_ptr<const FeedLook> look);
    static std::unique_ptr<FeedRowPainter> earlier(qsizetype hidden, std::shared_ptr<const FeedLook> look);
    static qreal estimate(bool earlierRow, const FeedLook& look);
};

} // namespace zuvex
