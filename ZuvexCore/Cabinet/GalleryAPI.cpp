// The calls of image series, published pages and search.
#include "ZuvexCore/Cabinet/GalleryAPI.h"

#include "ZuvexCore/Cabinet/CabinetCall.h"
#include "ZuvexCore/Relay/RelayAPI.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The console wraps the list in an object, and the member carries the name of the JSON key it is
// read from, so renaming it changes what is decoded.
struct StudioResponse
{
    QList<StudioSeries> series;
};
BOOST_DESCRIBE_STRUCT(StudioResponse, (), (series))

struct SearchResponse
{
    QList<SearchHit> results;
};
BOOST_DESCRIBE_STRUCT(SearchResponse, (), (results))

struct PagesResponse
{
    QList<ProjectPage> pages;
};
BOOST_DESCRIBE_STRUCT(PagesResponse, (), (pages))

} // namespace

// Only a reference to api is kept while the coroutine is suspended, so the caller must keep that
// object alive until the task finishes.
QCoro::Task<QList<StudioSeries>> GalleryAPI::studio(RelayAPI& api)
{
    auto fetchCall = api.fetch<StudioResponse>(u"/api/studio"_s);
    co_return (co_await fetchCall).series;
}

QCoro::Task<QByteArray> GalleryAPI::studioImage(RelayAPI& api, QString path)
{
    auto fileBytesCall = cabinet::fileBytes(api, u"/api/studio/file"_s, path);
    co_return co_await fileBytesCall;
}

QCoro::Task<QList<ProjectPage>> GalleryAPI::pages(RelayAPI& api)
{
    auto fetchCall = api.fetch<PagesResponse>(u"/api/old/pages"_s);
    co_return (co_await fetchCall).pages;
}

QCoro::Task<QList<SearchHit>> GalleryAPI::search(RelayAPI& api, QString query)
{
    // The text travels as one query item, so a search for "cat" gives the pair q and "cat"; query
    // is moved from here and must not be read below.
    QList<QueryItem> items{{u"q"_s, std::move(query)}};
    auto fetchCall = api.fetch<SearchResponse>(u"/api/old/search"_s, "GET", std::move(items));
    co_return (co_await fetchCall).results;
}

} // namespace zuvex
