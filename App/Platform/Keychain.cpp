/*
 * Reads, writes and removes secrets through QtKeychain, each as a blocking call and as a
 * coroutine. Both forms start the same job on the one JobThread and differ in how they wait:
 * wait() blocks the caller, await() suspends it. A finished job becomes a Result in resultOf() and
 * comes back through a promise. One read can be started ahead with prefetch(); the next read of
 * that entry takes it over, and a write or removal of the entry drops it. MemoryKeychain answers
 * directly from its own map.
 */
#include "App/Platform/Keychain.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QCoroFuture>
#include <QMutex>
#include <QPromise>
#include <QThread>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace zuvex {

Keychain* Keychain::system()
{
    // Built on the first call, which the language makes safe against concurrent first calls. The
    // object is static, so callers must not delete the pointer.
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
        // A job can fail without a text; the error's number is then used, so that the message is
        // not empty.
        result.message = job.errorString().isEmpty() ? u"код "_s + QString::number(int(job.error())) : job.errorString();
        result.refusal = job.error() == QKeychain::AccessDeniedByUser ? Keychain::Refusal::cancelledByUser
                         : job.error() == QKeychain::AccessDenied     ? Keychain::Refusal::denied
                         : job.error() == QKeychain::NoBackendAvailable ? Keychain::Refusal::unreachable
                                                                        : Keychain::Refusal::other;
        break;
    }
    return result;
}

// For the cases where no job gave an answer; it is classed like a missing backend.
Keychain::Result failure(const QString& message)
{
    return {Keychain::Status::failed, {}, message, Keychain::Refusal::unreachable};
}

//! The answer once it has come; a job that ended without one (the keychain's thread stopped) failed.
Keychain::Result answerOf(const QFuture<Keychain::Result>& answer)
{
    return answer.resultCount() > 0 ? answer.result() : failure(u"связка ключей не ответила"_s);
}

Keychain::Result wait(QFuture<Keychain::Result> answer)
{
    answer.waitForFinished();
    return answerOf(answer);
}

QCoro::Task<Keychain::Result> await(QFuture<Keychain::Result> answer)
{
    // Awaited as a future of nothing: a future that ended without an answer has no result to give.
    QFuture<void> done(answer);
    co_await done;
    co_return answerOf(answer);
}

// QtKeychain's jobs are asynchronous and need an event loop; the keychain's callers are not. Each
// job runs on a thread of the keychain's own while the caller waits, so nothing of the caller's
// thread (timers, replies, coroutine continuations) runs in the middle of a sign-out or a save.
class JobThread
{
public:
    using MakeJob = std::function<QKeychain::Job*(QObject* parent)>;
    using Collect = std::function<void(QKeychain::Job& job, Keychain::Result& result)>;

    //! The job's answer to come, on the one thread, started on first use and stopped before the
    //! application object goes; the jobs start one after another in the order they were started.
    static QFuture<Keychain::Result> start(MakeJob make, Collect collect = {})
    {
        // Guards s_thread, so that two simultaneous first calls create one thread and register one
        // cleanup.
        QMutexLocker lock(&s_mutex);
        if (!s_thread) {
            // Without an application object no thread is started. The caller gets a future that is
            // already finished with a failure and can wait on it like on any other.
            if (!QCoreApplication::instance()) {
                QPromise<Keychain::Result> none;
                none.start();
                none.addResult(failure(u"нет приложения"_s));
                none.finish();
                return none.future();
            }
            s_thread = new JobThread;
            // Qt runs this routine when the application object is destroyed. stop() also resets
            // the pointer, so a later application object would get a new thread.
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
        // Functions invoked on m_context run in the thread it belongs to. Moving it there is what
        // takes the jobs off the caller's thread.
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }
    ~JobThread()
    {
        // quit() only asks the event loop to end, and a QThread must not be destroyed while
        // running, hence the wait. Afterwards m_context, declared last, is destroyed first, and
        // the jobs parented to it go with it.
        m_thread.quit();
        m_thread.wait();
    }

    static void stop()
    {
        QMutexLocker lock(&s_mutex);
        delete s_thread;
        s_thread = nullptr;
    }

    // A promise dropped unkept (the thread stopped first) ends its future without an answer.
    QFuture<Keychain::Result> submit(MakeJob make, Collect collect)
    {
        // QPromise can be moved but not copied, while both lambdas below need it. The shared
        // pointer passes from the queued function to the finished handler, and when its last
        // holder goes unanswered the future ends.
        auto promise = std::make_shared<QPromise<Keychain::Result>>();
        promise->start();
        QFuture<Keychain::Result> answer = promise->future();
        QMetaObject::invokeMethod(&m_context, [this, make = std::move(make), collect = std::move(collect), promise] {
            QKeychain::Job* job = make(&m_context);
            // The job deletes itself after finishing, so its error and data have to be read inside
            // the finished handler.
            job->setAutoDelete(true);
            // With the fallback off, QtKeychain reports an error when it has no backend instead of
            // storing the secret in plain text.
            job->setInsecureFallback(false);
            // Connected before start(), so that the answer cannot come before there is a handler
            // for it.
            QObject::connect(job, &QKeychain::Job::finished, job, [job, collect, promise] {
                Keychain::Result result = resultOf(*job);
                // Called after failed jobs too, so a collector has to check the status itself
                // before reading data.
                if (collect)
                    collect(*job, result);
                promise->addResult(std::move(result));
                promise->finish();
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

// The default for a keychain without a form of its own: the blocking call runs inside the
// coroutine, so it holds up the thread for as long as that call takes. The arguments are taken by
// value, because references could dangle once a coroutine is suspended.
QCoro::Task<Keychain::Result> Keychain::readWithoutBlocking(QString service, QString account)
{
    co_return read(service, account);
}

QCoro::Task<Keychain::Result> Keychain::writeWithoutBlocking(QString service, QString account, QByteArray data)
{
    co_return write(service, account, data);
}

QCoro::Task<Keychain::Result> Keychain::removeWithoutBlocking(QString service, QString account)
{
    co_return remove(service, account);
}

namespace {

QFuture<Keychain::Result> startWrite(const QString& service, const QString& account, const QByteArray& data)
{
    // The lambda runs later on the keychain's thread, so it captures copies, not references to the
    // caller's arguments.
    return JobThread::start([service, account, data](QObject* parent) {
        auto* job = new QKeychain::WritePasswordJob(service, parent);
        job->setKey(account);
        job->setBinaryData(data);
        return job;
    });
}

QFuture<Keychain::Result> startRemove(const QString& service, const QString& account)
{
    return JobThread::start([service, account](QObject* parent) {
        auto* job = new QKeychain::DeletePasswordJob(service, parent);
        job->setKey(account);
        return job;
    });
}

} // namespace

QFuture<Keychain::Result> SecretServiceKeychain::startRead(const QString& service, const QString& account)
{
    // The prefetched future may still be unfinished; the caller then waits only for the rest of
    // that job. It is taken out here, so the following read starts a new job.
    if (std::optional<QFuture<Result>> prefetched = takePrefetch(service, account))
        return *prefetched;
    return JobThread::start(
        [service, account](QObject* parent) {
            auto* job = new QKeychain::ReadPasswordJob(service, parent);
            job->setKey(account);
            return job;
        },
        [](QKeychain::Job& job, Keychain::Result& result) {
            // Data is copied only from a successful read; in other results it stays empty.
            if (result.status == Keychain::Status::ok)
                result.data = static_cast<QKeychain::ReadPasswordJob&>(job).binaryData();
        });
}

std::optional<QFuture<Keychain::Result>> SecretServiceKeychain::takePrefetch(const QString& service,
                                                                            const QString& account)
{
    QMutexLocker lock(&m_mutex);
    // A prefetch of a different entry stays in place for its own reader.
    if (!m_prefetch || m_prefetch->service != service || m_prefetch->account != account)
        return std::nullopt;
    // Moved out before the reset, which destroys the stored future.
    QFuture<Result> answer = std::move(m_prefetch->answer);
    m_prefetch.reset();
    return answer;
}

void SecretServiceKeychain::prefetch(const QString& service, const QString& account)
{
    // Without this, startRead() would find an earlier prefetch of the same entry and return that
    // answer instead of reading again.
    takePrefetch(service, account);
    QFuture<Result> answer = startRead(service, account);
    // Locked only now, because startRead() takes the same non-recursive mutex through
    // takePrefetch() and would deadlock. The assignment replaces a prefetch of another entry,
    // since there is a single slot.
    QMutexLocker lock(&m_mutex);
    m_prefetch = Prefetch{service, account, std::move(answer)};
}

Keychain::Result SecretServiceKeychain::read(const QString& service, const QString& account)
{
    return wait(startRead(service, account));
}

QCoro::Task<Keychain::Result> SecretServiceKeychain::readWithoutBlocking(QString service, QString account)
{
    auto answer = await(startRead(service, account));
    co_return co_await answer;
}

Keychain::Result SecretServiceKeychain::write(const QString& service, const QString& account, const QByteArray& data)
{
    // A prefetched answer would be older than this write: it is dropped.
    takePrefetch(service, account);
    return wait(startWrite(service, account, data));
}

QCoro::Task<Keychain::Result> SecretServiceKeychain::writeWithoutBlocking(QString service, QString account,
                                                                        QByteArray data)
{
    // Dropping forgets just the stored answer; a read job already started still runs to its end.
    takePrefetch(service, account);
    auto answer = await(startWrite(service, account, data));
    co_return co_await answer;
}

Keychain::Result SecretServiceKeychain::remove(const QString& service, const QString& account)
{
    // A prefetched answer could still hold the secret that is being removed, and the next read
    // would return it.
    takePrefetch(service, account);
    return wait(startRemove(service, account));
}

QCoro::Task<Keychain::Result> SecretServiceKeychain::removeWithoutBlocking(QString service, QString account)
{
    takePrefetch(service, account);
    auto answer = await(startRemove(service, account));
    co_return co_await answer;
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
    // Refused before the map is touched, so the earlier value stays readable. Removals do not look
    // at this flag.
    if (refuseWrites)
        return {Status::failed, {}, u"связка ключей заперта"_s};
    items.insert({service, account}, data);
    return {Status::ok, {}, {}};
}

Keychain::Result MemoryKeychain::remove(const QString& service, const QString& account)
{
    // The map's remove() tells whether there was an entry, so removing the same one twice gives ok
    // and then notFound.
    return items.remove({service, account}) ? Result{Status::ok, {}, {}} : Result{Status::notFound, {}, {}};
}

} // namespace zuvex
