#include "App/Settings/SecurityState.h"

#include "App/State/Workspace.h"
#include "ZuvexCore/Cabinet/AccessAPI.h"
#include "ZuvexCore/Cabinet/TwoFactorAPI.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Support/UnicodeText.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

qsizetype length(const QString& text)
{
    return unicode::characters(text).size();
}

//! Signs the devices out one at a time, each through the client the store holds then: a failure
//! goes unreported (the reloaded list shows what is left), and without a client nothing is sent.
QCoro::Task<void> forgetEach(QPointer<RelayStore> store, QList<QString> ids)
{
    for (const QString& id : ids) {
        const std::shared_ptr<RelayAPI> api = store ? store->api() : nullptr;
        if (!api)
            continue;
        try {
            auto call = AccessAPI::forgetDevice(*api, id);
            co_await call;
        } catch (...) {
        }
    }
}

} // namespace

SecurityState::SecurityState(RelayStore* store, Workspace* workspace, QObject* parent)
    : SectionState(store, parent)
    , m_workspace(workspace)
{
    // What the page shows of the console is the signed-in account's: once the client goes or
    // changes (a sign-out here or anywhere, another console) it goes with it.
    if (store)
        connect(store, &RelayStore::apiChanged, this, &SecurityState::forgetAccount);
}

void SecurityState::forgetAccount()
{
    devices.clear();
    devicesNote.reset();
    signOutNote.reset();
    passwordNote.reset();
    passwordFailed = false;
    // As a load without a console leaves the block, or as it starts before the first load when
    // a new sign-in came; the set-up's key, the code typed for it and the backup codes were the
    // other account's.
    const bool signedIn = store() && store()->api();
    twoFactor.reset();
    twoFactorMissing = !signedIn;
    setup.reset();
    code.clear();
    backup.clear();
    twoFactorNote.reset();
    Q_EMIT changed();
    // A page already read shows the new sign-in's account as a page built anew would.
    if (signedIn && m_loadAsked)
        QCoro::Task<void> again = load();
}

// ---- what the page does

QCoro::Task<bool> SecurityState::readDevices()
{
    return tryRun<QList<PairedDevice>>(
        m_devicesRead, [](RelayAPI& api) { return AccessAPI::devices(api); },
        [this](QList<PairedDevice> answer) {
            devices = std::move(answer);
            devicesNote.reset();
        },
        // A failed load keeps the list shown before: an empty list would read as "signed out".
        [this](QString failure) { devicesNote = std::move(failure); },
        [this] {
            devices.clear();
            devicesNote.reset();
        });
}

QCoro::Task<void> SecurityState::load()
{
    m_loadAsked = true;
    auto list = readDevices();
    if (!co_await list)
        co_return;
    auto status = tryRun<TwoFactorStatus>(
        m_twoFactorRead, [](RelayAPI& api) { return TwoFactorAPI::twoFactor(api); },
        [this](TwoFactorStatus answer) {
            twoFactor = std::move(answer);
            twoFactorMissing = false;
        },
        // Any failure means the console has no second factor to offer.
        [this](QString) { twoFactorMissing = true; },
        [this] {
            twoFactor.reset();
            twoFactorMissing = true;
        });
    if (co_await status)
        Q_EMIT settled();
}

QCoro::Task<void> SecurityState::reloadTwoFactor()
{
    auto status = tryRun<TwoFactorStatus>(
        m_twoFactorRead, [](RelayAPI& api) { return TwoFactorAPI::twoFactor(api); },
        [this](TwoFactorStatus answer) { twoFactor = std::move(answer); },
        // Unknown until the section loads anew.
        [this](QString) { twoFactor.reset(); }, [this] { twoFactor.reset(); });
    if (co_await status)
        Q_EMIT settled();
}

QCoro::Task<void> SecurityState::savePassword()
{
    const PasswordChange change = beginPasswordChange();
    auto sent = trySend(
        m_passwordChange,
        [change](RelayAPI& api) { return AccessAPI::changePassword(api, change.current, change.next); },
        // Without a console that says so, as a refusal does, and the fields keep what was typed.
        [this] { passwordChanged(std::nullopt); }, [this](QString failure) { passwordChanged(std::move(failure)); });
    if (co_await sent)
        Q_EMIT settled();
}

void SecurityState::signOutHere()
{
    if (m_workspace)
        m_workspace->reset();
    if (store())
        store()->signOut();
    Q_EMIT changed();
    Q_EMIT settled();
}

QCoro::Task<void> SecurityState::signOutOthers()
{
    const std::optional<QString> own = ownId();
    // Without a console nothing could be signed out whichever device this is: the walk below
    // sends nothing, and the list reads as empty.
    const bool online = store() && store()->api();
    if (online && (!own || own->isEmpty())) {
        // Any listed device could be this one: deleting them all could end this device's own sign-in.
        signOutNote = unknownOwnIdText();
        Q_EMIT changed();
        Q_EMIT settled();
        co_return;
    }
    signOutNote.reset();
    QList<QString> ids;
    for (const PairedDevice& device : othersToSignOut(own))
        ids.append(device.id);
    // The walk reads the store's client afresh for each device and goes on if the state goes
    // away meanwhile; only the reload needs the state.
    auto walk = trySend(
        m_signOutOthers, [relay = QPointer<RelayStore>(store()), ids](RelayAPI&) { return forgetEach(relay, ids); },
        nullptr, nullptr, [] {});
    if (!co_await walk)
        co_return;
    auto reload = readDevices();
    if (co_await reload)
        Q_EMIT settled();
}

QCoro::Task<void> SecurityState::forget(QString id)
{
    // A failure is not reported: the reloaded list shows whether the device is still there.
    auto gone = trySend(
        m_forgets[id], [id](RelayAPI& api) { return AccessAPI::forgetDevice(api, id); }, nullptr, nullptr, [] {});
    if (!co_await gone)
        co_return;
    auto reload = readDevices();
    if (co_await reload)
        Q_EMIT settled();
}

QCoro::Task<void> SecurityState::beginSetup()
{
    twoFactorNote.reset();
    auto asked = tryRun<TwoFactorSetup>(
        m_setup, [chosen = method](RelayAPI& api) { return TwoFactorAPI::startTwoFactor(api, chosen); },
        [this](TwoFactorSetup answer) { setup = std::move(answer); },
        // The set-up shown before, if any, stays.
        [this](QString failure) { twoFactorNote = std::move(failure); }, [this] { setup.reset(); });
    if (!co_await asked)
        co_return;
    Q_EMIT settled();
    if (!m_setup.failure() && setup)
        Q_EMIT setupIssued();
}

QCoro::Task<void> SecurityState::confirmSetup()
{
    if (!canConfirm())
        co_return;
    twoFactorNote.reset();
    auto confirmed = tryRun<QList<QString>>(
        m_confirm, [typed = code](RelayAPI& api) { return TwoFactorAPI::confirmTwoFactor(api, typed); },
        [this](QList<QString> codes) {
            backup = std::move(codes);
            code.clear();
            setup.reset();
        },
        // The cells start again.
        [this](QString failure) {
            twoFactorNote = std::move(failure);
            code.clear();
        });
    if (!co_await confirmed)
        co_return;
    if (m_confirm.failure()) {
        Q_EMIT settled();
        co_return;
    }
    auto reload = reloadTwoFactor();
    co_await reload;
}

QCoro::Task<void> SecurityState::sendTelegramCode()
{
    twoFactorNote.reset();
    auto sent = trySend(
        m_telegramCode, [](RelayAPI& api) { return TwoFactorAPI::sendTwoFactorCode(api); }, nullptr,
        // No code is on its way without a console: the note says so instead of waiting for one.
        [this](QString failure) { twoFactorNote = std::move(failure); });
    if (co_await sent)
        Q_EMIT settled();
}

QCoro::Task<void> SecurityState::renewBackupCodes()
{
    twoFactorNote.reset();
    auto renewed = tryRun<QList<QString>>(
        m_renew, [typed = code](RelayAPI& api) { return TwoFactorAPI::regenerateBackupCodes(api, typed); },
        [this](QList<QString> codes) {
            backup = std::move(codes);
            code.clear();
        },
        // The code stays for a correction.
        [this](QString failure) { twoFactorNote = std::move(failure); });
    if (!co_await renewed)
        co_return;
    if (m_renew.failure()) {
        Q_EMIT settled();
        co_return;
    }
    auto reload = reloadTwoFactor();
    co_await reload;
}

QCoro::Task<void> SecurityState::turnOffTwoFactor()
{
    // The note of an earlier failure stays until this one fails or another operation clears it.
    auto off = trySend(
        m_turnOff, [typed = code](RelayAPI& api) { return TwoFactorAPI::disableTwoFactor(api, typed); },
        [this] {
            code.clear();
            backup.clear();
        },
        [this](QString failure) { twoFactorNote = std::move(failure); });
    if (!co_await off)
        co_return;
    if (m_turnOff.failure()) {
        Q_EMIT settled();
        co_return;
    }
    auto reload = reloadTwoFactor();
    co_await reload;
}

// ---- what is typed

void SecurityState::edit(QString& field, const QString& text)
{
    if (field == text)
        return;
    field = text;
    Q_EMIT changed();
}

void SecurityState::setCurrent(const QString& text)
{
    edit(current, text);
}

void SecurityState::setNext(const QString& text)
{
    edit(next, text);
}

void SecurityState::setRepeatNext(const QString& text)
{
    edit(repeatNext, text);
}

void SecurityState::setCode(const QString& text)
{
    edit(code, text);
}

std::optional<QString> SecurityState::ownId() const
{
    return store() ? store()->deviceId() : std::nullopt;
}

// ---- what the page decides

SecurityState::PasswordLine SecurityState::passwordLine() const
{
    if (passwordNote)
        return {*passwordNote, passwordFailed ? PasswordLine::Ink::danger : PasswordLine::Ink::secondary};
    if (!repeatNext.isEmpty() && repeatNext != next)
        return {u"пароли не совпадают"_s, PasswordLine::Ink::secondary};
    return {u"Общий для приложения и браузера. Другие устройства попросят войти заново."_s, PasswordLine::Ink::tertiary};
}

bool SecurityState::canSavePassword() const
{
    return !current.isEmpty() && length(next) >= 12 && next == repeatNext;
}

SecurityState::PasswordChange SecurityState::beginPasswordChange()
{
    passwordNote.reset();
    return {current, next};
}

void SecurityState::passwordChanged(std::optional<QString> failure)
{
    passwordFailed = failure.has_value();
    if (failure) {
        passwordNote = std::move(failure);
        return;
    }
    current.clear();
    next.clear();
    repeatNext.clear();
    passwordNote = u"Пароль сменён"_s;
}

SecurityState::Block SecurityState::block() const
{
    if (twoFactorMissing)
        return Block::unsupported;
    if (!twoFactor)
        return Block::loading;
    return twoFactor->enabled ? Block::on : Block::off;
}

TwoFactorStatus::Method SecurityState::shownMethod() const
{
    if (block() == Block::on)
        return twoFactor->method.value_or(TwoFactorStatus::Method::totp);
    return method;
}

QString SecurityState::stateSubtitle() const
{
    switch (block()) {
    case Block::unsupported:
        return u"Функция включится здесь, как только сервер обновится."_s;
    case Block::off:
        return u"Сейчас при входе хватает одного пароля"_s;
    case Block::on: {
        QString text = shownMethod() == TwoFactorStatus::Method::telegram ? u"Код приходит от Telegram-бота"_s
                                                                           : u"Код из приложения кодов"_s;
        if (twoFactor->backupCodesLeft)
            text += u" · резервных кодов: "_s + QString::number(*twoFactor->backupCodesLeft);
        return text;
    }
    case Block::loading:
        break;
    }
    return QString();
}

bool SecurityState::codeActionsEnabled() const
{
    return length(code) >= 6;
}

bool SecurityState::canConfirm() const
{
    return setup.has_value() && length(code) >= 6;
}

bool SecurityState::showsQr() const
{
    return method == TwoFactorStatus::Method::totp && setup && setup->uri;
}

QString SecurityState::beginButtonTitle() const
{
    if (method == TwoFactorStatus::Method::totp)
        return u"Показать QR"_s;
    return setup ? u"Прислать ещё раз"_s : u"Прислать проверочный код"_s;
}

QString SecurityState::stepOneTitle() const
{
    return method == TwoFactorStatus::Method::telegram ? u"Код пришлёт Telegram-бот"_s
                                                       : u"Добавьте ZUVEX AI в приложение кодов"_s;
}

QString SecurityState::stepTwoTitle() const
{
    return method == TwoFactorStatus::Method::telegram ? u"Введите код из Telegram"_s
                                                       : u"Введите 6 цифр, которые показало приложение"_s;
}

QString SecurityState::stepTwoCaption() const
{
    return setup ? u"Код меняется каждые 30 секунд — вводите свежий."_s : u"Сначала шаг 1."_s;
}

QString SecurityState::codeFieldTitle() const
{
    return shownMethod() == TwoFactorStatus::Method::telegram
               ? u"Код из Telegram — чтобы выключить или выпустить новые коды"_s
               : u"Код из приложения или резервный — чтобы выключить или выпустить новые коды"_s;
}

QString SecurityState::backupText() const
{
    return backup.join(u'\n');
}

void SecurityState::methodChosen(TwoFactorStatus::Method chosen)
{
    method = chosen;
    setup.reset();
    code.clear();
    Q_EMIT changed();
}

bool SecurityState::isOwn(const PairedDevice& device, const std::optional<QString>& ownId)
{
    return ownId && !ownId->isEmpty() && device.id == *ownId;
}

QList<PairedDevice> SecurityState::orderedDevices(const QList<PairedDevice>& devices,
                                                  const std::optional<QString>& ownId)
{
    QList<PairedDevice> own;
    QList<PairedDevice> others;
    for (const PairedDevice& device : devices)
        (isOwn(device, ownId) ? own : others).append(device);
    return own + others;
}

bool SecurityState::showsSignOutOthers(const std::optional<QString>& ownId) const
{
    for (const PairedDevice& device : devices)
        if (!isOwn(device, ownId))
            return true;
    return false;
}

QList<PairedDevice> SecurityState::othersToSignOut(const std::optional<QString>& ownId) const
{
    QList<PairedDevice> out;
    if (!ownId || ownId->isEmpty())
        return out;
    for (const PairedDevice& device : devices)
        if (!isOwn(device, ownId))
            out.append(device);
    return out;
}

QString SecurityState::unknownOwnIdText()
{
    return u"Не удалось узнать, какое из устройств — это, поэтому ни одно не отключено: иначе можно выйти и здесь."_s;
}

} // namespace zuvex
