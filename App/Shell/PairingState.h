#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace zuvex {

//! What the pairing screen knows and decides, without pixels: the typed values, the owner check's
//! outcome, the sign-in's progress and failure, and the second-factor step.
class PairingState
{
public:
    enum class Way { password, code };
    static QString rawValue(Way way);

    //! The outcome of the live check of the typed address.
    struct Owner
    {
        enum class Kind { none, checking, missing, found };
        Kind kind = Kind::none;
        QString name;
        static Owner found(QString name) { return {Kind::found, std::move(name)}; }
        bool operator==(const Owner&) const = default;
    };
    //! The header line for an outcome.
    struct OwnerLine
    {
        enum class Ink { plain, tertiary, warning, secondary };
        QString text;
        Ink ink = Ink::plain;
        bool operator==(const OwnerLine&) const = default;
    };
    static OwnerLine ownerLine(const Owner& owner);

    //! Leading and trailing plain spaces and tabs gone; other spaces and line breaks stay.
    static QString trimmed(const QString& text);
    //! The computer's host name; "Linux" when the system reports none.
    static QString deviceName(const QString& hostName);

    //! What one sign-in sends to the store.
    struct Request
    {
        Way way = Way::password;
        //! As typed, not trimmed: the store judges it.
        QString address;
        QString credential;
        //! Set only while the second-factor step shows, even when empty.
        std::optional<QString> otp;
        bool trust = true;
    };

    QString address;
    Way way = Way::password;
    QString password;
    QString pairCode;
    bool busy = false;
    std::optional<QString> failure;
    Owner owner;
    std::optional<QString> otpMethod;
    QString otp;
    bool trust = true;
    bool backup = false;

    QString credentialText() const;
    bool signInEnabled() const;
    //! The sign-in button's label while not busy.
    QString signInTitle() const;
    bool confirmEnabled() const;
    QString stepExplanation() const;
    QString backupSwitchTitle() const;

    //! Starts a sign-in: nothing while one runs or without a credential; otherwise marks it busy.
    std::optional<Request> begin();
    void succeeded();
    void failed(std::exception_ptr error);
    //! "← Другой пароль": back to the form, the typed address and password kept.
    void otherPassword();
    //! Between the six-digit code and a backup code; the typed code goes.
    void flipBackup();
};

} // namespace zuvex
