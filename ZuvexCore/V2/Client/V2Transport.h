#pragma once

#include "ZuvexCore/V2/Client/V2Request.h"

#include <QByteArray>
#include <QCoroTask>

namespace zuvex {

class RelayAPI;

//! The only way the V2 layer reaches the console. A reply of any status is a result; a failure
//! means the request did not complete (or, for an upload, the console refused it).
class V2Transport
{
public:
    struct Reply
    {
        int status = 0;
        QByteArray data;
        bool operator==(const Reply&) const = default;
    };

    virtual ~V2Transport() = default;
    virtual QCoro::Task<Reply> send(V2Request request) = 0;
};

//! The relay client as the V2 transport: an upload request through RelayAPI::upload (always POST,
//! any 2xx reported as 200), every other request through RelayAPI::request. Catches nothing.
//! The relay client must outlive the transport.
class RelayTransport final : public V2Transport
{
public:
    explicit RelayTransport(RelayAPI& api) : m_api(&api) {}

    QCoro::Task<Reply> send(V2Request request) override;

    RelayAPI& api() const { return *m_api; }

private:
    RelayAPI* m_api;
};

} // namespace zuvex
