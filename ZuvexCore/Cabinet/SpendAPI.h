#pragma once

#include "ZuvexCore/Cabinet/SpendReport.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace zuvex {

class RelayAPI;

//! The calls of the subscriptions' spend and the keys of outside AI services.
class SpendAPI
{
public:
    SpendAPI() = delete;

    //! Which keys of outside AI services the console holds; the keys themselves never come back.
    struct ModelKeys
    {
        bool gemini = false;
        bool openai = false;
        bool operator==(const ModelKeys&) const = default;
    };

    //! `fresh` asks the console to measure again rather than answer from its cache.
    static QCoro::Task<SpendReport> spend(RelayAPI& api, bool fresh);
    static QCoro::Task<ModelKeys> modelKeys(RelayAPI& api);
    //! Sends only the keys given and not empty; with none, sends nothing.
    static QCoro::Task<void> saveModelKeys(RelayAPI& api, std::optional<QString> gemini,
                                           std::optional<QString> openai);
};

} // namespace zuvex
