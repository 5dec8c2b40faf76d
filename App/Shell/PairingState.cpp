/*
 * Holds the sign-in as plain values and moves it between its steps without touching widgets. A
 * caller fills the public fields, asks begin() for a request, sends it, then reports back through
 * succeeded() or failed(), either of which lifts the busy mark. A value in otpMethod is what marks
 * the second-factor step; otherPassword() leaves that step.
 */
#include "App/Shell/PairingState.h"

#include "ZuvexCore/Relay/RelayError.h"
#include "ZuvexCore/Support/UnicodeText.h"

using namespace Qt::StringLiterals;

namespace zuvex {

QString PairingState::rawValue(Way way)
{
    return way == Way::code ? u"code"_s : u"password"_s;
}

PairingState::OwnerLine PairingState::ownerLine(const Owner& owner)
{
    switch (owner.kind) {
    case Owner::Kind::none:
        // One space keeps the line's height.
        return {u" "_s, OwnerLine::Ink::plain};
    case Owner::Kind::checking:
        return {u"проверяю адрес…"_s, OwnerLine::Ink::tertiary};
    case Owner::Kind::missing:
        return {u"по этому адресу консоли ZUVEX AI нет"_s, OwnerLine::Ink::warning};
    case Owner::Kind::found:
        return {u"консоль "_s + owner.name, OwnerLine::Ink::secondary};
    }
    return {};
}

QString PairingState::trimmed(const QString& text)
{
    return unicode::trimAsciiSpacesAndTabs(text);
}

QString PairingState::deviceName(const QString& hostName)
{
    return hostName.isEmpty() ? u"Linux"_s : hostName;
}

QString PairingState::credentialText() const
{
    return trimmed(way == Way::code ? pairCode : password);
}

bool PairingState::signInEnabled() const
{
    return !busy && !credentialText().isEmpty() && !trimmed(address).isEmpty();
}

QString PairingState::signInTitle() const
{
    return way == Way::code ? u"Привязать"_s : u"Войти"_s;
}

bool PairingState::confirmEnabled() const
{
    // The length is counted as typed, separators included: "abcd-efgh" is 9 and passes the backup
    // minimum of 8, while "12345" falls short of 6.
    return !busy && otp.size() >= (backup ? 8 : 6);
}

QString PairingState::stepExplanation() const
{
    if (otpMethod == u"telegram"_s)
        return u"Telegram-бот прислал шесть цифр. Скопируйте код из уведомления и вставьте его в поле."_s;
    return u"Шесть цифр из приложения кодов для «ZUVEX AI»."_s;
}

QString PairingState::backupSwitchTitle() const
{
    return backup ? u"Код из приложения"_s : u"Резервный код"_s;
}

// Tests the credential but not the address; signInEnabled() is the stricter check. The busy mark
// set here has to be answered by succeeded() or failed(), or later calls return nothing.
std::optional<PairingState::Request> PairingState::begin()
{
    if (busy)
        return std::nullopt;
    const QString credential = credentialText();
    if (credential.isEmpty())
        return std::nullopt;
    busy = true;
    failure.reset();
    Request request{way, address, credential, std::nullopt, trust};
    if (way == Way::password && otpMethod)
        request.otp = otp;
    return request;
}

void PairingState::succeeded()
{
    password.clear();
    pairCode.clear();
    otp.clear();
    otpMethod.reset();
    backup = false;
    busy = false;
}

void PairingState::failed(std::exception_ptr error)
{
    try {
        // Rethrowing is how the type inside an exception_ptr is found out.
        std::rethrow_exception(error);
    } catch (const RelayError& relay) {
        if (relay.kind() == RelayError::Case::otpRequired) {
            // The error's text becomes the method, which opens the step. begin() has already
            // cleared the failure, so no message shows.
            otpMethod = relay.text();
            otp.clear();
        } else if (relay.kind() == RelayError::Case::otpNotDelivered) {
            // The code did not arrive, so the step opens on the backup code, with the message
            // saying why.
            otpMethod = u"telegram"_s;
            backup = true;
            otp.clear();
            failure = relay.readableMessage();
        } else {
            failure = relay.readableMessage();
            // On the step a refused code is dropped for a fresh one; the step itself stays.
            if (otpMethod)
                otp.clear();
        }
    } catch (...) {
        failure = RelayError::failureText(std::current_exception());
        if (otpMethod)
            otp.clear();
    }
    busy = false;
}

void PairingState::otherPassword()
{
    otpMethod.reset();
    otp.clear();
    backup = false;
    failure.reset();
}

void PairingState::flipBackup()
{
    backup = !backup;
    otp.clear();
}

} // namespace zuvex
