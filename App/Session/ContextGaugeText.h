#pragma once

#include "ZuvexCore/Relay/ContextFill.h"

#include <QString>

#include <optional>

namespace zuvex {

//! What the context gauge shows for a fill; no pixels.
namespace ContextGaugeText {

//! "42%".
QString percentText(const ContextFill& fill);
//! The tooltip and accessible name; "Сжать контекст разговора" before any report.
QString helpText(const std::optional<ContextFill>& fill);

} // namespace ContextGaugeText

} // namespace zuvex
