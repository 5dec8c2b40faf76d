#pragma once

#include "tools/console/Response.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zuvex::console {

//! A fault on HTTP requests that match a route pattern or a raw path prefix.
//! Built fluently: `HttpFault::route("POST", "/api/x/{id}").respond(Response::error(503, ...)).times(1)`.
struct HttpFault
{
    QByteArray method;                 //!< empty: any method
    std::optional<QString> pattern;    //!< matched like a route
    QByteArray pathPrefix;             //!< used when there is no pattern; raw bytes
    std::optional<Response> response;  //!< answered instead of the route's handler
    int delayMs = 0;                   //!< the answer (handler or override) waits this long
    bool dropConnection = false;       //!< abort the connection instead of answering
    bool hangUpConnection = false;     //!< read the request, then close the connection in order, unanswered
    int remaining = -1;                //!< requests left to fault; -1 until cleared

    static HttpFault route(const QByteArray& method, const QString& pattern);
    static HttpFault prefix(const QByteArray& pathPrefix, const QByteArray& method = {});

    HttpFault& respond(const Response& answer);
    HttpFault& respond(int status, const QByteArray& body);
    HttpFault& delay(int ms);
    HttpFault& drop();
    HttpFault& hangUp();
    HttpFault& times(int count);
};

} // namespace zuvex::console
