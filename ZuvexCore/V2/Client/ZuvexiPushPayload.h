#pragma once

#include "ZuvexCore/V2/Client/V2Request.h"
#include "ZuvexCore/V2/Models/NotifyKind.h"
#include "ZuvexCore/V2/Models/PushReply.h"
#include "ZuvexCore/V2/Models/ScreenLink.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace zuvex {

//! The V2 push payload under the user-info key "zuvexi": what a notification is about and how it
//! can be answered from the notification itself.
struct ZuvexiPushPayload
{
    static inline const QList<QString> categoryIdentifiers = {
        QStringLiteral("ZUVEXI_ANSWER"), QStringLiteral("ZUVEXI_PERMISSION"), QStringLiteral("ZUVEXI_REVIEW"),
        QStringLiteral("ZUVEXI_OVERSPEND")};
    static inline const QString optionActionPrefix = QStringLiteral("ZUVEXI_OPTION_");
    static inline const QString replyActionIdentifier = QStringLiteral("ZUVEXI_REPLY");

    V2::NotifyKind kind = V2::NotifyKind::unknown;
    std::optional<QString> key;
    std::optional<V2::ScreenLink> link;
    std::optional<QString> projectId;
    QList<QString> actions;
    bool textReply = false;
    std::optional<V2::PushReply> reply;

    //! The payload of a notification's user info; nothing when there is none or it does not decode.
    static std::optional<ZuvexiPushPayload> fromUserInfo(const QVariantMap& userInfo);
    //! The option number an action identifier names ("ZUVEXI_OPTION_<n>"), negative ones included.
    static std::optional<qint64> optionIndex(const QString& actionIdentifier);

    //! "Ответ на разрешение" for a permission, "Ответ агенту" otherwise.
    QString replyButtonTitle() const;

    //! The POST that answers the chosen action, or nothing when this payload cannot answer it.
    //! Throws a V2Failure when the template's path is not a plain /api/v2/ path: it is never sent.
    std::optional<V2Request> answerRequest(const QString& actionIdentifier, const std::optional<QString>& text) const;

    bool operator==(const ZuvexiPushPayload&) const;
};

size_t qHash(const ZuvexiPushPayload& payload, size_t seed = 0) noexcept;

BOOST_DESCRIBE_STRUCT(ZuvexiPushPayload, (), (kind, key, link, projectId, actions, textReply, reply))

template<>
struct JsonFields<ZuvexiPushPayload>
{
    // A missing key keeps its default: unknown kind, no actions, no typed reply.
    static constexpr std::string_view defaulted[] = {"kind", "actions", "textReply"};
};

} // namespace zuvex
