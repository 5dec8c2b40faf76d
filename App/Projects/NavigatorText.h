#pragma once

#include "ZuvexCore/Cabinet/ProjectTask.h"

#include <QDateTime>
#include <QString>

namespace zuvex {

//! Spaces (the Unicode space separators) and tabs off both ends; line breaks stay.
QString trimSpacesAndTabs(const QString& text);
//! A chat's Markdown preview as one line of plain text for its card.
QString chatPreviewText(const QString& preview);
//! Who posted a task and when: "поставил: Имя · сегодня, 10:15" or "поставлено · …".
QString taskPostedText(const ProjectTask& task, const QDateTime& now = QDateTime::currentDateTime());

} // namespace zuvex
