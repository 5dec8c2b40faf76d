#include "App/Settings/SecurityState.h"

#include "ZuvexCore/Support/UnicodeText.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

qsizetype length(const QString& text)
{
    return unicode::characters(text).size();
}

} // namespace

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
