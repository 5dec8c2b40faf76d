#pragma once

#include "App/Kit/DateText.h"
#include "ZuvexCore/Cabinet/ProjectTask.h"

#include <QDateTime>
#include <QString>

namespace zuvex {

//! What the task card says and sends; no pixels.
namespace DealText {

//! The prompt that continues the task in a chat.
QString continuePrompt(const ProjectTask& task);

inline constexpr QStringView doneLead = u"уже сделано: ";
inline constexpr QStringView remainingLead = u"осталось: ";
//! Shown when the task cannot be marked done because no console is paired.
inline constexpr QStringView noConsole = u"Нет связи с сервером — задача не отмечена";

} // namespace DealText

} // namespace zuvex
