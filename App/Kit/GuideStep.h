#pragma once

#include <QString>

#include <optional>

namespace zuvex {

//! One card of the guide.
struct GuideStep
{
    QString title; //!< also the step's identity
    QString text;
    std::optional<QString> tip;

    bool operator==(const GuideStep&) const = default;
};

} // namespace zuvex
