// The controller's commands: prompts, answers, interruption, settings, compaction and files.
#include "ZuvexCore/Live/SessionController.h"

#include "ZuvexCore/Live/RelayStream.h"

using namespace Qt::StringLiterals;

namespace zuvex {

// With a stream at hand it is asked to connect again at once and the call returns without waiting.
// With no stream, listening is started, unless a listen token shows that it has been started
// already.
void SessionController::reconnect()
{
    if (const std::shared_ptr<RelayStream> stream = m_stream) {
        // Fire and forget; the stream ends the wait itself when it is destroyed.
        [](std::shared_ptr<RelayStream> s) -> QCoro::Task<void> {
            // The stream comes in as a parameter and not as a capture: parameters live in the
            // coroutine's frame, while captures would die with the temporary lambda at the first
            // suspension.
            QCoro::Task<void> again = s->reconnectNow();
            co_await again;
        }(stream);
        return;
    }
    if (!m_listenToken)
        start();
}

// Picks the route for a command: the live stream when there is one, otherwise a plain API request.
// One of the two callables is run, never both, so a command is not sent twice. What they capture
// must be held by value, since it is used after the caller has gone on.
QCoro::Task<void> SessionController::sendCommand(std::function<QCoro::Task<void>(RelayStream&)> viaStream,
                                                 std::function<QCoro::Task<void>(RelayAPI&)> viaApi)
{
    // Looked at once, just before the call; held so that a stop() meanwhile cannot free it.
    const std::shared_ptr<RelayStream> stream = m_stream;
    QCoro::Task<void> call = stream ? viaStream(*stream) : viaApi(*m_api);
    co_await call;
}

// Yields true when the prompt was accepted, also if the controller moved on during the wait. Blank
// text and remote sessions are turned down before anything is sent.
QCoro::Task<bool> SessionController::send(QString text)
{
    const QString prompt = text.trimmed();
    if (prompt.isEmpty())
        co_return false;
    if (m_session.isRemote) {
        setLastError(u"Задача идёт в терминале на компьютере — она только на чтение"_s);
        co_return false;
    }
    // Queued before the wait, so a prompt typed while the agent works shows at once. With "a"
    // queued, sending "b" gives "a", "b"; if the send fails, "b" is taken out again below.
    if (isWorking())
        setQueued(m_queued + QStringList{prompt});
    const QString id = m_session.id;
    QCoro::Task<Guarded<void>> call =
        guard(resumption(), sendCommand([prompt](RelayStream& s) { return s.sendPrompt(prompt); },
                                        [id, prompt](RelayAPI& api) { return api.prompt(id, prompt); }));
    const Guarded<void> sent = co_await call;
    // The controller may have moved on during the wait. The answer then comes from the local
    // result alone, and neither the queue nor the last error is touched.
    if (!sent.current())
        co_return !sent.failure();
    if (sent.failed()) {
        QStringList queued = m_queued;
        queued.removeAll(prompt);
        setQueued(std::move(queued));
        reported(this, sent);
        co_return false;
    }
    // A prompt that went through clears the error left by an earlier attempt, then makes sure
    // someone is listening for the reply.
    setLastError(std::nullopt);
    if (!m_listenToken)
        start();
    co_return true;
}

// The request leaves the feed before the wait, so the prompt disappears as soon as it is decided,
// and comes back if sending fails. It is taken by value because that restore happens after the
// suspension, when a reference could dangle.
QCoro::Task<void> SessionController::decidePermission(PendingPermission permission, PermissionDecision decision)
{
    m_feed->removePermission(permission.requestId);
    const QString id = m_session.id;
    const QString requestId = permission.requestId;
    QCoro::Task<Guarded<void>> call = guard(
        resumption(),
        sendCommand([requestId, decision](RelayStream& s) { return s.decidePermission(requestId, decision); },
                    [id, requestId, decision](RelayAPI& api) { return api.decide(id, requestId, decision); }));
    const Guarded<void> sent = co_await call;
    reported(this, sent);
    if (!sent.failed())
        co_return;
    // The agent still waits for this request unless the console settled it meanwhile.
    if (isWorking() && !m_settled.contains(requestId))
        m_feed->restorePermission(permission);
}

// Works like decidePermission(): cleared first, restored on failure. A blank answer returns before
// the question is cleared, so it stays open.
QCoro::Task<void> SessionController::answerQuestion(PendingQuestion question, QString answer)
{
    const QString text = answer.trimmed();
    if (text.isEmpty())
        co_return;
    m_feed->clearQuestion(question.requestId);
    const QString id = m_session.id;
    const QString requestId = question.requestId;
    QCoro::Task<Guarded<void>> call =
        guard(resumption(), sendCommand([requestId, text](RelayStream& s) { return s.answerQuestion(requestId, text); },
                                        [id, requestId, text](RelayAPI& api) { return api.answer(id, requestId, text); }));
    const Guarded<void> sent = co_await call;
    reported(this, sent);
    if (!sent.failed())
        co_return;
    // If another question became pending during the wait, restoreQuestion() leaves that one in
    // place.
    if (isWorking() && !m_settled.contains(requestId))
        m_feed->restoreQuestion(question);
}

// The queued prompts are dropped once the interruption is known to have gone through; after a
// failure the queue stays as it was.
QCoro::Task<void> SessionController::interrupt()
{
    const QString id = m_session.id;
    QCoro::Task<Guarded<void>> call = guard(resumption(), sendCommand([](RelayStream& s) { return s.interrupt(); },
                                                                      [id](RelayAPI& api) { return api.interrupt(id); }));
    const Guarded<void> sent = co_await call;
    if (reported(this, sent))
        setQueued({});
}

// Makes the change through the API, then reads the session back, so what is shown is the server's
// view and not the requested value. Both steps share one resumption taken before the first wait:
// if the controller moves on between them, the reloaded session is not stored.
QCoro::Task<void> SessionController::changeSetting(std::function<QCoro::Task<void>(RelayAPI&)> change)
{
    const Resumption resumed = resumption();
    const QString id = m_session.id;
    QCoro::Task<Guarded<void>> changing = guard(resumed, change(*m_api));
    const Guarded<void> changed = co_await changing;
    if (!reported(this, changed))
        co_return;
    QCoro::Task<Guarded<RelaySession>> reload = guard(resumed, m_api->session(id));
    Guarded<RelaySession> reloaded = co_await reload;
    if (reported(this, reloaded))
        setSession(std::move(reloaded.value()));
}

// The id is copied into the callable, which ties the request to the session that was open when the
// setter was called.
QCoro::Task<void> SessionController::setModel(QString model)
{
    const QString id = m_session.id;
    QCoro::Task<void> call = changeSetting([id, model](RelayAPI& api) { return api.setModel(id, model); });
    co_await call;
}

QCoro::Task<void> SessionController::setEffort(QString effort)
{
    const QString id = m_session.id;
    QCoro::Task<void> call = changeSetting([id, effort](RelayAPI& api) { return api.setEffort(id, effort); });
    co_await call;
}

QCoro::Task<void> SessionController::setPermissionMode(PermissionMode mode)
{
    const QString id = m_session.id;
    QCoro::Task<void> call = changeSetting([id, mode](RelayAPI& api) { return api.setPermissionMode(id, mode); });
    co_await call;
}

// Goes through the API even when a stream is open, and does not reload the session afterwards; a
// failure is reported.
QCoro::Task<void> SessionController::compact()
{
    QCoro::Task<Guarded<void>> compacting = guard(resumption(), m_api->compact(m_session.id));
    const Guarded<void> compacted = co_await compacting;
    reported(this, compacted);
}

QCoro::Task<std::optional<AttachmentAPI::AttachedFile>> SessionController::uploadFile(QString name, QByteArray data,
                                                                                  RelayAPI::Progress progress)
{
    QCoro::Task<Guarded<AttachmentAPI::AttachedFile>> upload = guard(
        resumption(),
        AttachmentAPI::attachFile(*m_api, m_session.id, std::move(name), std::move(data), std::move(progress)));
    Guarded<AttachmentAPI::AttachedFile> file = co_await upload;
    // A file that arrived is the caller's even when the controller has moved on; a failure is
    // reported only by a controller that is still there.
    if (file.failure()) {
        if (file.current())
            reported(this, file);
        co_return std::nullopt;
    }
    co_return std::move(file.value());
}

// The variant for a device: ownership of the source passes to the upload, so the caller must not
// use it afterwards.
QCoro::Task<std::optional<AttachmentAPI::AttachedFile>> SessionController::uploadFile(
    QString name, std::unique_ptr<QIODevice> source, RelayAPI::Progress progress)
{
    QCoro::Task<Guarded<AttachmentAPI::AttachedFile>> upload = guard(
        resumption(),
        AttachmentAPI::attachFile(*m_api, m_session.id, std::move(name), std::move(source), std::move(progress)));
    Guarded<AttachmentAPI::AttachedFile> file = co_await upload;
    // A file that arrived is the caller's even when the controller has moved on; a failure is
    // reported only by a controller that is still there.
    if (file.failure()) {
        if (file.current())
            reported(this, file);
        co_return std::nullopt;
    }
    co_return std::move(file.value());
}

// Attaches an image and yields its path, or nothing on failure.
QCoro::Task<std::optional<QString>> SessionController::attachFile(QString name, QByteArray data)
{
    QCoro::Task<Guarded<QString>> attach =
        guard(resumption(), AttachmentAPI::attachImage(*m_api, m_session.id, std::move(name), std::move(data)));
    Guarded<QString> path = co_await attach;
    // A file that arrived is the caller's even when the controller has moved on.
    if (path.failure()) {
        if (path.current())
            reported(this, path);
        co_return std::nullopt;
    }
    co_return std::move(path.value());
}

} // namespace zuvex
