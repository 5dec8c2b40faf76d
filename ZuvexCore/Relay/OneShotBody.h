#pragma once

#include <QByteArray>
#include <QIODevice>

#include <memory>

namespace zuvex {

//! A request body that can be read once and never rewound.
//! Qt's HTTP layer sends a request again when its connection closes after the server read it but
//! before any answer; with a body it cannot rewind it gives up with ContentReSendError instead.
//! So every request carries one, an empty one when it has no body (Qt then sends "Content-Length: 0"):
//! nothing reaches the console twice, and the failure reaches the caller once.
class OneShotBody final : public QIODevice
{
public:
    explicit OneShotBody(QByteArray bytes, QObject* parent = nullptr);
    //! Reads an open device as the body goes out, so that a large file is never held whole; its
    //! size is fixed now, and a device that ends early fails the request.
    explicit OneShotBody(std::unique_ptr<QIODevice> source, QObject* parent = nullptr);

    // Random access with a known size, so Qt neither buffers it nor loses the upload's total.
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool reset() override { return false; }
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    QByteArray m_bytes;
    std::unique_ptr<QIODevice> m_source;
    qint64 m_size = 0;
    qint64 m_read = 0;
};

} // namespace zuvex
