/*
 * Turns model and effort ids into display names: a missing or empty id is first replaced by the
 * catalogue's default, then looked up in the matching option list.
 */
#include "ZuvexCore/Relay/ModelCatalogue.h"

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The pointer leads into `options` and holds only while that list is unchanged; of duplicate ids
// the first wins.
const ModelOption* findOption(const QList<ModelOption>& options, const QString& id)
{
    for (const ModelOption& option : options)
        if (option.id == id)
            return &option;
    return nullptr;
}

QString chosenOrDefault(const std::optional<QString>& id, const QString& fallback)
{
    return id && !id->isEmpty() ? *id : fallback;
}

} // namespace

QString ModelCatalogue::displayNameForModel(const std::optional<QString>& model) const
{
    const QString id = chosenOrDefault(model, defaults.model);
    if (const ModelOption* option = findOption(models, id))
        return option->name;
    if (const ModelOption* unnamed = findOption(models, QString()))
        return unnamed->name;
    return u"по умолчанию"_s;
}

QString ModelCatalogue::displayNameForEffort(const std::optional<QString>& effort) const
{
    const QString id = chosenOrDefault(effort, defaults.effort);
    if (const ModelOption* option = findOption(efforts, id))
        return option->name;
    // An empty default with no entry of its own gives an empty name.
    return id;
}

} // namespace zuvex
