#pragma once

#include "ZuvexCore/Cabinet/ProjectPage.h"
#include "ZuvexCore/Cabinet/SearchHit.h"
#include "ZuvexCore/Cabinet/StudioSeries.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

namespace zuvex {

class RelayAPI;

//! The calls of the gallery: generated image series, published pages and search across chats.
class GalleryAPI
{
public:
    GalleryAPI() = delete;

    static QCoro::Task<QList<StudioSeries>> studio(RelayAPI& api);
    static QCoro::Task<QByteArray> studioImage(RelayAPI& api, QString path);
    static QCoro::Task<QList<ProjectPage>> pages(RelayAPI& api);
    static QCoro::Task<QList<SearchHit>> search(RelayAPI& api, QString query);
};

} // namespace zuvex
