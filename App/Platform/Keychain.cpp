#include "App/Platform/Keychain.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <functional>
#include <future>
#include <memory>

using namespace Qt::StringLiterals;

namespace zuvex {

Keychain* Keychain::system()
{
    static SecretServiceKeychain keychain;
    return &keychain;
}

namespace {

Keychain::Result resultOf(const QKeychain::Job& job)
{
    Keychain::Result result;
    switch (job.error()) {
    case QKeychain::NoError:
        result.status = Keychain::Status::ok;
        break;
    case QKeychain::EntryNotFound:
        result.status = Keychain::Status::notFound;
        break;
    default:
        result.status = Keychain::Status::failed;
        result.message = job.errorString().isEmpty() ? u"код "_s + QString::number(int(job.error())) : job.errorString();
        break;
    }
    return result;
}

// QtKeychain's jobs are asynchronous and need an event loop; the keychain's callers are not. Each
// job runs on a thread of the keychain's own while the caller waits, so nothing of the caller's
// thread (timers, replies, coroutine continuations) runs in the middle of a sign-out or a save.
class JobThread
{
public:
    using MakeJob = std::function<QKeychain::Job*(QObject* parent)>;
    using Collect = std::function<void(QKeychain::Job& job, Keychain::Result& result)>;

    //! The one thread, started on first use and stopped before the application object goes.
    static Keychain::Result run(MakeJob make, Collect collect = {})
    {
        return start(std::move(make), std::move(collect)).get();
    }

    //! The job's answer to come; the jobs run one after another in the order they were started.
    static std::future<Keychain::Result> start(MakeJob make, Collect collect = {})
    {
        QMutexLocker lock(&s_mutex);
        if (!s_thread) {
            if (!QCoreApplication::instance()) {
                std::promise<Keychain::Result> none;
                none.set_value({Keychain::Status::failed, {}, u"нет приложения"_s});
                return none.get_future();
            }
            s_thread = new JobThread;
            qAddPostRoutine(stop);
        }
        JobThread* thread = s_thread;
        lock.unlock();
        return thread->submit(std::move(make), std::move(collect));
    }

private:
    JobThread()
    {
        m_thread.setObjectName(u"keychain"_s);
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }
    ~JobThread()
    {
        m_thread.quit();
        m_thread.wait();
    }

    static void stop()
    {
        QMutexLocker lock(&s_mutex);
        delete s_thread;
        s_thread = nullptr;
    }

    std::future<Keychain::Result> submit(MakeJob make, Collect collect)
    {
        auto promise = std::make_shared<std::promise<Keychain::Result>>();
        std::future<Keychain::Result> answer = promise->get_future();
        QMetaObject::invokeMethod(&m_context, [this, make = std::move(make), collect = std::move(collect), promise] {
            QKeychain::Job* job = make(&m_context);
            job->setAutoDelete(true);
            job->setInsecureFallback(false);
            QObject::connect(job, &QKeychain::Job::finished, job, [job, collect, promise] {
                Keychain::Result result = resultOf(*job);
                if (collect)
                    collect(*job, result);
                promise->set_value(std::move(result));
            });
            job->start();
        });
        return answer;
    }

    static inline QMutex s_mutex;
    static inline JobThread* s_thread = nullptr;
    QThread m_thread;
    QObject m_context;
};

} // namespace

namespace {

std::future<Keychain::Result> startRead(const QString& service, const QString& account)
{
    return JobThread::start(
        [service, account](QObject* parent) {
            auto* job = new QKeychain::ReadPasswordJob(service, parent);
            job->setKey(account);
            return job;
        },
        [](QKeychain::Job& job, Keychain::Result& result) {
            if (result.status == Keychain::Status::ok)
                result.data = static_cast<QKeychain::ReadPasswordJob&>(job).binaryData();
        });
}

} // namespace

std::optional<std::future<Keychain::Result>> SecretServiceKeychain::takePrefetch(const QString& service,
                                                                                 const QString& account)
{
    QMutexLocker lock(&m_mutex);
    if (!m_prefetch || m_prefetch->service != service || m_prefetch->account != account)
        return std::nullopt;
    std::future<Result> answer = std::move(m_prefetch->answer);
    m_prefetch.reset();
    return answer;
}

void SecretServiceKeychain::prefetch(const QString& service, const QString& account)
{
    std::future<Result> answer = startRead(service, account);
    QMutexLocker lock(&m_mutex);
    m_prefetch = Prefetch{service, account, std::move(answer)};
}

Keychain::Result SecretServiceKeychain::read(const QString& service, const QString& account)
{
    if (std::optional<std::future<Result>> prefetched = takePrefetch(service, account))
        return prefetched->get();
    return startRead(service, account).get();
}

Keychain::Result SecretServiceKeychain::write(const QString& service, const QString& account, const QByteArray& data)
{
    // A prefetched answer would be older than this write: it is dropped.
    takePrefetch(service, account);
    return JobThread::run([service, account, data](QObject* parent) {
        auto* job = new QKeychain::WritePasswordJob(service, parent);
        job->setKey(account);
        job->setBinaryData(data);
        return job;
    });
}

Keychain::Result SecretServiceKeychain::remove(const QString& service, const QString& account)
{
    takePrefetch(service, account);
    return JobThread::run([service, account](QObject* parent) {
        auto* job = new QKeychain::DeletePasswordJob(service, parent);
        job->setKey(account);
        return job;
    });
}

Keychain::Result MemoryKeychain::read(const QString& service, const QString& account)
{
    const auto it = items.constFind({service, account});
    if (it == items.constEnd())
        return {Status::notFound, {}, {}};
    return {Status::ok, *it, {}};
}

Keychain::Result MemoryKeychain::write(const QString& service, const QString& account, const QByteArray& data)
{
    if (refuseWrites)
        return {Status::failed, {}, u"связка ключей заперта"_s};
    items.insert({service, account}, data);
    return {Status::ok, {}, {}};
}

Keychain::Result MemoryKeychain::remove(const QString& service, const QString& account)
{
    return items.remove({service, account}) ? Result{Status::ok, {}, {}} : Result{Status::notFound, {}, {}};
}

} // namespace zuvex
