#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QString>

#include <optional>

namespace zuvex::V2 {

//! The owner's notification settings, read and saved whole.
struct NotifySettings
{
    //! One switch per notification kind, named as the kinds are.
    struct Kinds
    {
        bool review = false;
        bool answer = false;
        bool permission = false;
        bool overspend = false;
    };

    //! Daily quiet hours, in the console's own text form.
    struct QuietHours
    {
        QString from;
        QString to;
    };

    Kinds kinds;
    bool followPresence = false;
    bool skipIphoneOnMac = false;
    std::optional<QuietHours> quietHours = {}; // goes out as null when there are none
};
BOOST_DESCRIBE_STRUCT(NotifySettings, (), (kinds, followPresence, skipIphoneOnMac, quietHours))
BOOST_DESCRIBE_STRUCT(NotifySettings::Kinds, (), (review, answer, permission, overspend))
BOOST_DESCRIBE_STRUCT(NotifySettings::QuietHours, (), (from, to))

} // namespace zuvex::V2

namespace zuvex {

template<>
struct JsonFields<V2::NotifySettings>
{
    static constexpr std::string_view writeNull[] = {"quietHours"};
};

} // namespace zuvex
