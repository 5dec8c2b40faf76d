#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QMap>
#include <QMutex>
#include <QString>

#include <optional>
#include <utility>

namespace zuvex {

//! Secret items by service and account. The plain calls are synchronous and run no event of the
//! calling thread; the `…WithoutBlocking` ones let the caller's thread go on while the keychain
//! waits (for the user to unlock it, say).
class Keychain
{
public:
    enum class Status {
        ok,
        notFound,
        failed, //!< the service refused or is unreachable; `message` says why
    };
    //! Why a call failed, as far as the service tells.
    enum class Refusal {
        other,
        cancelledByUser, //!< the unlock prompt was dismissed
        denied,          //!< the service refused access
        unreachable,     //!< no Secret Service answers
    };
    struct Result
    {
        Status status = Status::failed;
        QByteArray data;
        QString message;
        Refusal refusal = Refusal::other;
    };

    virtual ~Keychain() = default;
    virtual Result read(const QString& service, const QString& account) = 0;
    //! Replaces the item in place (never delete-then-add, which could lose it).
    virtual Result write(const QString& service, const QString& account, const QByteArray& data) = 0;
    virtual Result remove(const QString& service, const QString& account) = 0;
    //! `read`, `write` and `remove` awaited without holding up the caller's thread; by default the
    //! plain calls.
    virtual QCoro::Task<Result> readWithoutBlocking(QString service, QString account);
    virtual QCoro::Task<Result> writeWithoutBlocking(QString service, QString account, QByteArray data);
    virtual QCoro::Task<Result> removeWithoutBlocking(QString service, QString account);
    //! Starts reading the item without waiting for it; the next `read` of that item takes this
    //! answer unless a write or removal of it came between. Nothing where reads are cheap.
    virtual void prefetch(const QString& service, const QString& account)
    {
        Q_UNUSED(service);
        Q_UNUSED(account);
    }

    //! The desktop's Secret Service, without any plaintext fallback.
    static Keychain* system();
};

//! The Secret Service over D-Bus through QtKeychain; its jobs run on a thread of their own that
//! stops with the application object.
class SecretServiceKeychain final : public Keychain
{
public:
    Result read(const QString& service, const QString& account) override;
    Result write(const QString& service, const QString& account, const QByteArray& data) override;
    Result remove(const QString& service, const QString& account) override;
    QCoro::Task<Result> readWithoutBlocking(QString service, QString account) override;
    QCoro::Task<Result> writeWithoutBlocking(QString service, QString account, QByteArray data) override;
    QCoro::Task<Result> removeWithoutBlocking(QString service, QString account) override;
    void prefetch(const QString& service, const QString& account) override;

private:
    struct Prefetch
    {
        QString service;
        QString account;
        QFuture<Result> answer;
    };
    //! The prefetched answer for the item, taken out; none for another item.
    std::optional<QFuture<Result>> takePrefetch(const QString& service, const QString& account);
    QFuture<Result> startRead(const QString& service, const QString& account);

    QMutex m_mutex;
    std::optional<Prefetch> m_prefetch;
};

//! Items in memory; `refuseWrites` makes every write fail, as a locked keychain does.
class MemoryKeychain final : public Keychain
{
public:
    Result read(const QString& service, const QString& account) override;
    Result write(const QString& service, const QString& account, const QByteArray& data) override;
    Result remove(const QString& service, const QString& account) override;

    bool refuseWrites = false;
    QMap<std::pair<QString, QString>, QByteArray> items;
};

} // namespace zuvex
