/*
 * Pages, reorders, flags and moves the demo mail, and turns a message into a dispatch. Methods
 * that change mail look the message up with messageIndex inside locked and edit it in place, so
 * later reads see the change. Replies are only described in the response, never sent or stored.
 * assignMail ends in createDispatch, so an assigned message follows the same path as a typed
 * phrase.
 */
#include "ZuvexCore/V2/Demo/DemoText.h"
#include "ZuvexCore/V2/Demo/MockV2.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace zuvex {

using namespace V2; // the models this file builds on

namespace {

using demo::fail;

[[noreturn]] void noMessage()
{
    fail(u"not_found"_s, u"письмо не найден"_s);
}

} // namespace

// Clamps the request instead of refusing it: a negative offset becomes 0, one past the end gives
// an empty page, and a limit below 1 becomes 1. With 10 messages, offset 4 and limit 5 end at 9,
// which is returned as the next offset; offset 8 and limit 5 end at 10, with no next offset.
MailMessageList MockV2::mailMessagePage(const QString& accountId, const QString& folder, qint64 offset,
                                        qint64 limit) const
{
    const MailMessageList list = mailMessages(accountId, folder);
    const qint64 n = list.messages.size();
    const qint64 start = std::min(std::max<qint64>(offset, 0), n);
    const qint64 size = std::max<qint64>(limit, 1);
    const qint64 end = size > n - start ? n : start + size; // no overflow for the largest limit
    return list.updated(list.messages.mid(qsizetype(start), qsizetype(end - start)), n,
                        end < n ? std::optional<qint64>(end) : std::nullopt);
}

std::optional<QByteArray> MockV2::serverData(const QString&) const
{
    return std::nullopt;
}

// A missing message, a message without files and an unknown index all end in the same not_found.
// The index is compared with the file's own index field, not with its position in the list.
QByteArray MockV2::mailAttachment(const QString& accountId, const QString& messageId, qint64 index) const
{
    const auto name = locked([&](const MockV2Data& d) -> std::optional<QString> {
        const auto at = messageIndex(d, accountId, messageId);
        if (!at || !d.personal.messages.at(*at).files)
            return std::nullopt;
        for (const MailAttachmentFile& f : *d.personal.messages.at(*at).files)
            if (f.index == index)
                return f.name;
        return std::nullopt;
    });
    if (!name)
        fail(u"not_found"_s, u"вложение не найден"_s);
    return (u"Подставное вложение «"_s + *name + u"»"_s).toUtf8();
}

// Puts the listed accounts first and lets the rest follow in their old order. With accounts a, b,
// c and ids "C", "x", the result is c, a, b: ids match regardless of case, and unknown ones are
// skipped.
MailAccountListResponse MockV2::setMailAccountOrder(const QList<QString>& ids) const
{
    return locked([&](MockV2Data& d) {
        QList<MailAccount>& accounts = d.personal.accounts;
        QList<MailAccount> ordered;
        for (const QString& id : ids) {
            const QString wanted = demo::lowerCased(id);
            for (const MailAccount& a : accounts)
                if (demo::lowerCased(a.id) == wanted) {
                    ordered.append(a);
                    break;
                }
        }
        // Appending the full list guarantees that no account is lost. The loop below keeps the
        // first occurrence of each id, which also absorbs ids listed twice.
        ordered += accounts;
        QList<MailAccount> unique;
        QSet<QString> seen;
        for (const MailAccount& a : ordered)
            if (!seen.contains(a.id)) {
                seen.insert(a.id);
                unique.append(a);
            }
        // Renumbered from 0 so that the order field agrees with the list position.
        for (qsizetype i = 0; i < unique.size(); ++i)
            unique[i].order = i;
        accounts = unique;
        return MailAccountListResponse{accounts};
    });
}

MailReplyResponse MockV2::replyToMail(const QString& accountId, const QString& messageId, const QString& text) const
{
    const QString reply = demo::trimmed(text);
    if (reply.isEmpty())
        fail(u"text_required"_s, u"пустой ответ"_s);
    const MailMessage m = mailMessage(accountId, messageId);
    // An existing prefix in whatever letter case is kept, so replying to "RE: plan" doesn't give
    // "Re: RE: plan".
    const QString subject = demo::lowerCased(m.subject).startsWith(u"re:"_s) ? m.subject : u"Re: "_s + m.subject;
    const QString to = m.from.address.value_or(m.from.name);
    const QString line = u"ответ с "_s + m.accountId + u" на "_s + to + u": «"_s + subject + u"», "_s
        + QString::number(demo::characterCount(reply)) + u" знаков"_s;
    return MailReplyResponse{
        false, true, {line}, u"Пробный режим: письмо не отправлено (на сервере нет ZUVEX_V2_MAIL_SEND=1)"_s};
}

// Builds the phrase from the wish or a default instruction, a line about the sender and subject,
// and the body, or the snippet when there is no body.
DispatchResult MockV2::assignMail(const QString& accountId, const QString& messageId,
                                  const std::optional<QString>& projectId, const std::optional<QString>& note) const
{
    const MailMessage m = mailMessage(accountId, messageId);
    const QString wish = demo::trimmed(note.value_or(QString()));
    const QString first = wish.isEmpty() ? u"Разобрать письмо и сделать, что в нём просят."_s : wish;
    const QString second =
        u"Письмо от "_s + m.from.name + u" в ящик "_s + m.accountId + u", тема «"_s + m.subject + u"»."_s;
    const QString third = m.body ? m.body->text : m.snippet;
    DispatchRequest request;
    request.text = first + u"\n\n"_s + second + u"\n\n"_s + third;
    request.source = DispatchSource::text;
    // The caller's project wins over the message's own. With neither, createDispatch searches the
    // composed text, so a project named in the mail itself can be picked.
    request.projectId = projectId ? projectId : m.projectId;
    return createDispatch(request);
}

MailActionResponse MockV2::setMailFlags(const QString& accountId, const QString& messageId,
                                        const MailFlagsRequest& flags) const
{
    if (!flags.read && !flags.important)
        fail(u"flags_required"_s, u"нужно read или important"_s);
    return locked([&](MockV2Data& d) {
        const auto at = messageIndex(d, accountId, messageId);
        if (!at)
            noMessage();
        MailMessage& m = d.personal.messages[*at];
        // The request speaks of read but the message stores unread, hence the negation. An absent
        // flag leaves its field alone.
        if (flags.read)
            m.unread = !*flags.read;
        if (flags.important)
            m.important = *flags.important;
        return MailActionResponse{true, std::nullopt};
    });
}

MailActionResponse MockV2::moveMail(const QString& accountId, const QString& messageId, const QString& to) const
{
    const QString target = demo::spaceTrimmed(to);
    if (target.isEmpty())
        fail(u"to_required"_s, u"куда перенести"_s);
    return locked([&](MockV2Data& d) {
        const auto at = messageIndex(d, accountId, messageId);
        if (!at)
            noMessage();
        MailMessage& m = d.personal.messages[*at];
        // Only folders of the message's own account are considered, and an account with no entry
        // gives an empty list, so the move fails with bad_folder. The target may be a folder id or
        // the wire name of a role.
        const QList<MailFolder> list = d.personal.folders.value(m.accountId);
        const auto folder = std::find_if(list.cbegin(), list.cend(), [&](const MailFolder& f) {
            return f.id == target || json::enumToWire(f.role) == target;
        });
        if (folder == list.cend())
            fail(u"bad_folder"_s, u"служба почты переносит только между служебными папками"_s);
        // Moving to the current folder succeeds with a note, so repeating a move does no harm.
        if (m.folderId == folder->id)
            return MailActionResponse{true, u"письмо уже в этой папке"_s};
        m.folderId = folder->id;
        return MailActionResponse{true, std::nullopt};
    });
}

} // namespace zuvex
