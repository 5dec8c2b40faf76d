#pragma once

#include <QString>

#include <optional>

namespace zuvex {

class Workspace;

//! How an open of a chat from a click ended, for the screen that was clicked: a chat the console
//! would not open says why there, and the reason goes once a chat opens from there.
struct ChatOpening
{
    bool opened = false;
    std::optional<QString> refusal; //!< "Разговор не открылся: " and the reason

    //! Read once the open of `chatId` has been awaited.
    static ChatOpening of(const Workspace& workspace, const QString& chatId);

    //! The failure line the screen shows next, given the one it shows now: this refusal; after an
    //! open, nothing in place of an earlier refusal; else the line it has.
    std::optional<QString> next(const std::optional<QString>& shown) const;
};

} // namespace zuvex
