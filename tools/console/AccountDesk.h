#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <optional>

namespace zuvex::console {

class TestConsole;

//! The owner account's side of the console as something the routes change: the plan and its
//! payment state with the plans on offer, which outside-service keys are held, the GitHub link,
//! the spend report and the token analytics. Keys and tokens are only checked, never kept.
class AccountDesk
{
public:
    //! Nothing: the console has no billing for this cabinet and answers 404.
    std::optional<QJsonObject> billing;
    QJsonArray plans;
    std::optional<QString> current;

    bool gemini = false;
    bool openai = false;

    QJsonObject github{{QStringLiteral("linked"), false}};
    //! The token that links; any other is refused with the console's message.
    QString acceptedToken = QStringLiteral("ghp_acceptedToken");
    QString githubLogin = QStringLiteral("owner-dev");
    QJsonArray githubScopes{QStringLiteral("repo"), QStringLiteral("workflow")};

    QJsonObject spend{{QStringLiteral("spend"), QJsonArray{}}};
    QJsonValue analytics = QJsonObject{};

    //! A plan as the plans route lists it.
    static QJsonObject plan(const QString& id, const QString& title, qint64 price, const QString& note = {},
                            const QJsonArray& features = {});

    //! Adds GET /api/billing, GET /api/billing/plans, POST /api/billing/plan and /api/billing/paid,
    //! GET and POST /api/old/keys, GET, POST and DELETE /api/github, GET /api/spend and GET
    //! /api/old/analytics. A malformed body gets 400, an unknown plan 404.
    static std::shared_ptr<AccountDesk> install(TestConsole& console);
    //! The demo fixture's account: a paid plan renewed some days ahead, three plans, a stored
    //! Gemini key, spend with a ChatGPT subscription and the last seven days of analytics.
    void loadDemo();
};

} // namespace zuvex::console
