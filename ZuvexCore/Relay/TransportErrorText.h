#pragma once

#include <QNetworkReply>
#include <QString>

namespace zuvex {

//! A short Russian description of a network failure; Qt's own texts are English.
QString transportErrorText(QNetworkReply::NetworkError error);

} // namespace zuvex
