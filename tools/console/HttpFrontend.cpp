#include "tools/console/HttpFrontend.h"

#include <QLoggingCategory>

namespace zuvex::console {

namespace {

QLoggingCategory::CategoryFilter g_chainedFilter = nullptr;

void muteHttpServerWarnings(QLoggingCategory* category)
{
    if (g_chainedFilter)
        g_chainedFilter(category);
    if (qstrcmp(category->categoryName(), "qt.httpserver") == 0)
        category->setEnabled(QtWarningMsg, false);
}

} // namespace

HttpFrontend::HttpFrontend(RequestHandler handler, QObject* parent)
    : QAbstractHttpServer(parent)
    , m_handler(std::move(handler))
{
}

// A refused handshake is one Qt 6.4 reports with a warning and then missingHandler(), synchronously
// after handleRequest() returns; the mute lasts exactly that long.
void HttpFrontend::expectRefusal()
{
    if (m_previousFilter)
        return;
    m_previousFilter = QLoggingCategory::installFilter(muteHttpServerWarnings);
    g_chainedFilter = m_previousFilter;
}

void HttpFrontend::endRefusal()
{
    if (!m_previousFilter)
        return;
    QLoggingCategory::installFilter(std::exchange(m_previousFilter, nullptr));
    g_chainedFilter = nullptr;
}

bool HttpFrontend::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    endRefusal();
    return m_handler(request, socket);
}

void HttpFrontend::missingHandler(const QHttpServerRequest&, QTcpSocket*)
{
    endRefusal();
}

} // namespace zuvex::console
