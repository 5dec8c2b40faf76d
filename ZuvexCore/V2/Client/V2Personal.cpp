/*
 * Supplies the first-page mail shorthand by calling the four-argument virtual overload with offset
 * 0.
 */
#include "ZuvexCore/V2/Client/V2Personal.h"

namespace zuvex {

QCoro::Task<V2::MailMessageList> V2Personal::mailMessagePage(QString accountId, QString folder, qint64 limit)
{
    auto reading = mailMessagePage(std::move(accountId), std::move(folder), 0, limit);
    co_return co_await reading;
}

} // namespace zuvex
