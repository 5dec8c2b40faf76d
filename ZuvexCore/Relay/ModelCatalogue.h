#pragma once

#include "ZuvexCore/Relay/ModelOption.h"
#include "ZuvexCore/Support/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! The models and thinking depths a chat may use, with the console's defaults.
struct ModelCatalogue
{
    struct Defaults
    {
        QString model;
        QString effort;
        bool operator==(const Defaults&) const = default;
    };

    Defaults defaults;
    std::optional<QString> owner;
    QList<ModelOption> models;
    QList<ModelOption> efforts;

    //! The name of a model; an absent or empty id names the default. Unlisted ids fall back to
    //! the entry with the empty id, then to "по умолчанию".
    QString displayNameForModel(const std::optional<QString>& model) const;
    //! The name of a depth; an absent or empty id names the default. Unlisted ids name themselves.
    QString displayNameForEffort(const std::optional<QString>& effort) const;

    bool operator==(const ModelCatalogue&) const = default;
};
BOOST_DESCRIBE_STRUCT(ModelCatalogue::Defaults, (), (model, effort))
BOOST_DESCRIBE_STRUCT(ModelCatalogue, (), (defaults, owner, models, efforts))

} // namespace zuvex
