#pragma once

#include "ZuvexCore/Cabinet/ProjectTask.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace zuvex {

//! The locale of the interface: dates, numbers and relative times are written in Russian.
QLocale interfaceLocale();

//! The date label of user rows and of the project, explorer and cabinet date lines:
//! "сегодня, 14:05", "вчера, 09:30", "3 марта, 12:00", "3 марта 2025 г., 12:00".
QString relativeDateText(const QDateTime& date, const QDateTime& now = QDateTime::currentDateTime());

//! Who posted a task and when: "поставил: автор · дата" or "поставлено · дата".
QString taskPostedText(const ProjectTask& task, const QDateTime& now = QDateTime::currentDateTime());

} // namespace zuvex
