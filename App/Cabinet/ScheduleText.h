#pragma once

#include "ZuvexCore/Cabinet/Schedule.h"

#include <QString>

namespace zuvex {

//! The first non-empty line of a prompt, at most 90 user-perceived characters, untrimmed.
QString promptHeadline(const QString& prompt);
//! When a schedule runs: "Каждый день в 09:00", "Каждый час", "Каждые 30 мин"; another kind as itself.
QString scheduleWhenText(const Schedule& schedule);
//! A period: "Каждый час", "Каждые 2 ч", "Каждые 90 мин".
QString intervalText(qint64 minutes);

} // namespace zuvex
