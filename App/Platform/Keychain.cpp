#include "App/Platform/Keychain.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

using namespace Qt::StringLiterals;

namespace zuvex {

Keychain* Keychain::system()
{
    static SecretServiceKeychain keychain;
    return &keychain;
}

namespace {

// QtKeychain's jobs are asynchronous; the vault is not. A local loop that leaves user input
// queued keeps the wait from re-entering the interface.
Keychain::Result runJob(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);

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

} // namespace

Keychain::Result SecretServiceKeychain::read(const QString& service, const QString& account)
{
    QKeychain::ReadPasswordJob job(service);
    job.setKey(account);
    Result result = runJob(job);
    if (result.status == Status::ok)
        result.data = job.binaryData();
    return result;
}

Keychain::Result SecretServiceKeychain::write(const QString& service, const QString& account, const QByteArray& data)
{
    QKeychain::WritePasswordJob job(service);
    job.setKey(account);
    job.setBinaryData(data);
    return runJob(job);
}

Keychain::Result SecretServiceKeychain::remove(const QString& service, const QString& account)
{
    QKeychain::DeletePasswordJob job(service);
    job.setKey(account);
    return runJob(job);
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
