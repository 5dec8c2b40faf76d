#include "ZuvexCore/V2/Client/V2Transport.h"

#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/V2/Client/LostSegment.h"

namespace zuvex {

QCoro::Task<V2Transport::Reply> RelayTransport::send(V2Request request)
{
    // Refused here, not by the console: the relay client would call it "not found".
    if (losesSegment(request.path))
        throw lostSegmentFailure();
    if (request.isUpload()) {
        // Always a POST; a refusal has already thrown the relay client's error.
        auto uploading = m_api->upload(request.path, request.query, *request.body);
        QByteArray data = co_await uploading;
        co_return Reply{200, std::move(data)};
    }
    auto requesting = m_api->request(request.path, request.method.toLatin1(), request.query, request.body);
    RelayAPI::Reply reply = co_await requesting;
    co_return Reply{reply.status, std::move(reply.body)};
}

} // namespace zuvex
