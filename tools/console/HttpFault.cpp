/*
 * Builds fault descriptions step by step: route() or prefix() starts one by setting what it
 * matches, and the chained setters fill in the rest. Each setter returns the same object, so calls
 * combine, and a second respond() replaces the first answer.
 */
#include "tools/console/HttpFault.h"

namespace zuvex::console {

HttpFault HttpFault::route(const QByteArray& method, const QString& pattern)
{
    HttpFault fault;
    fault.method = method;
    fault.pattern = pattern;
    return fault;
}

HttpFault HttpFault::prefix(const QByteArray& pathPrefix, const QByteArray& method)
{
    HttpFault fault;
    fault.method = method;
    fault.pathPrefix = pathPrefix;
    return fault;
}

HttpFault& HttpFault::respond(const Response& answer)
{
    response = answer;
    return *this;
}

HttpFault& HttpFault::respond(int status, const QByteArray& body)
{
    // Whatever Response::empty() sets besides the body is kept.
    Response answer = Response::empty(status);
    answer.body = body;
    response = answer;
    return *this;
}

HttpFault& HttpFault::delay(int ms)
{
    delayMs = ms;
    return *this;
}

HttpFault& HttpFault::drop()
{
    dropConnection = true;
    return *this;
}

HttpFault& HttpFault::hangUp()
{
    hangUpConnection = true;
    return *this;
}

HttpFault& HttpFault::times(int count)
{
    remaining = count;
    return *this;
}

} // namespace zuvex::console
