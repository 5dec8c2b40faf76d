#pragma once

#include "ZuvexCore/V2/Models/V2Record.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>
#include <utility>

namespace zuvex::V2 {

//! The error body of the console's V2 routes, also thrown as an error in its own right (by the
//! demo and hybrid sources). `error` is a code such as "not_found"; the client builds some with
//! an empty code, so any text is accepted.
class APIError : public std::exception
{
public:
    APIError() = default;
    explicit APIError(QString error, std::optional<QString> message = std::nullopt)
        : error(std::move(error)), message(std::move(message))
    {
    }

    //! The text for the user: the message where there is one (even an empty one), else the code.
    QString errorDescription() const { return message ? *message : error; }

    const char* what() const noexcept override;

    QString error;
    std::optional<QString> message;

private:
    mutable QByteArray m_what;
};
BOOST_DESCRIBE_STRUCT(APIError, (), (error, message))

} // namespace zuvex::V2
