#pragma once

#include "ZuvexCore/Support/Json.h"

#include <QString>

namespace zuvex {

//! One choice of model or of thinking depth.
struct ModelOption
{
    QString id; //!< may be empty
    QString name;

    bool operator==(const ModelOption&) const = default;
};
BOOST_DESCRIBE_STRUCT(ModelOption, (), (id, name))

} // namespace zuvex
