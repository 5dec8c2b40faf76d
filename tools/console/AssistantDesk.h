#pragma once

#include <QJsonArray>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace zuvex::console {

class TestConsole;

//! The personal assistant's side of the console: its two texts, its board and the people it
//! knows, each kept whole and replaced whole.
class AssistantDesk
{
public:
    //! GET and POST /api/old/assistant/{part} for "memory" and "rules" ({"text": ...}; an absent
    //! text answers {"text": null}), GET and POST /api/old/assistant/board ({"cards": [...]}) and
    //! /api/old/assistant/known ({"known": [...]}). Another part answers 404 "not_found"; a body
    //! of the wrong shape answers 400 "bad_request".
    static std::shared_ptr<AssistantDesk> install(TestConsole& console);
    //! Texts, cards and people, for trying the app.
    void loadDemo();

    QMap<QString, std::optional<QString>> texts{{QStringLiteral("memory"), std::nullopt},
                                                {QStringLiteral("rules"), std::nullopt}};
    QJsonArray cards;
    QJsonArray known;
};

} // namespace zuvex::console
