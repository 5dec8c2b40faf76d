#include "ZuvexCore/V2/Demo/MockPersonalData.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zuvex {

using namespace V2; // the models this file builds on

const QString MockPersonalData::mainMailboxId = u"irina@zuvex.example"_s;

namespace {

const QString inboxId = u"INBOX"_s;

MailFolder folder(QString id, QString title, std::optional<qint64> unread, std::optional<QString> parentId,
                  qint64 depth)
{
    return MailFolder{std::move(id), MailFolderRole::other, std::move(title), unread, std::move(parentId), depth};
}

QList<MailFolder> withSampleFolders(QList<MailFolder> list)
{
    const auto inbox = std::find_if(list.begin(), list.end(), [](const MailFolder& f) { return f.id == inboxId; });
    if (inbox == list.end())
        return list;
    const QString clients = inboxId + u"/Клиенты"_s;
    const QString shop = clients + u"/Магазин"_s;
    const QString banks = inboxId + u"/Банки"_s;
    const qsizetype at = qsizetype(inbox - list.begin()) + 1;
    list.insert(at, folder(clients, u"Клиенты"_s, 3, inboxId, 1));
    list.insert(at + 1, folder(shop, u"Магазин"_s, 1, clients, 2));
    list.insert(at + 2, folder(banks, u"Банки"_s, std::nullopt, inboxId, 1));
    const QString archive = u"Архив"_s;
    list.append(folder(archive, archive, std::nullopt, std::nullopt, 0));
    list.append(folder(archive + u"/2025"_s, u"2025"_s, std::nullopt, archive, 1));
    return list;
}

QList<MailAttachmentFile> generatedFiles(qint64 count)
{
    QList<MailAttachmentFile> files;
    if (count == 1) {
        files.append(MailAttachmentFile{0, u"Скриншот.png"_s, u"image/png"_s, 180000, false});
        return files;
    }
    for (qint64 i = 0; i < count; ++i)
        files.append(
            MailAttachmentFile{i, u"Вложение %1.pdf"_s.arg(i + 1), u"application/pdf"_s, 180000 + 64000 * i, false});
    return files;
}

MailMessage completed(MailMessage m)
{
    if (!m.folderId)
        m.folderId = inboxId;
    if (!m.unread)
        m.unread = true;
    if (!m.to)
        m.to = m.accountId;
    if (!m.body)
        m.body = MailMessageBody{m.snippet, std::nullopt};
    if (!m.files && m.attachments)
        m.files = generatedFiles(m.attachments->count);
    return m;
}

CloudEntry cloudFolder(const QString& path, qint64 size, const QString& day)
{
    return CloudEntry{path, path.section(u'/', -1),     CloudEntry::Kind::folder,
                      size, day + u"T12:00:00+03:00"_s, std::nullopt};
}

CloudEntry cloudFile(const QString& path, qint64 size, const QString& day)
{
    static const QList<std::pair<QString, QString>> types = {
        {u".pdf"_s, u"application/pdf"_s},
        {u".xlsx"_s, u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s},
        {u".jpg"_s, u"image/jpeg"_s},
    };
    std::optional<QString> type;
    for (const auto& [extension, contentType] : types)
        if (path.endsWith(extension))
            type = contentType;
    return CloudEntry{path, path.section(u'/', -1), CloudEntry::Kind::file, size, day + u"T12:00:00+03:00"_s, type};
}

QMap<QString, QList<CloudEntry>> makeSampleCloud()
{
    const QString docs = u"/Документы"_s;
    const QString contracts = docs + u"/Договоры"_s;
    const QString photos = u"/Фото"_s;
    const QString year = photos + u"/2026"_s;
    const QString site = photos + u"/Для сайта"_s;
    const QString shop = u"/Кофейня"_s;
    const QString shopContracts = shop + u"/Договоры"_s;
    const QString notes = shop + u"/Накладные"_s;
    return {
        {u"/"_s,
         {cloudFolder(docs, 300000000, u"2026-10-12"_s), cloudFolder(photos, 380000000000, u"2026-10-16"_s),
          cloudFolder(shop, 2400000000, u"2026-10-14"_s), cloudFile(u"/Счёт 118.pdf"_s, 210000, u"2026-10-17"_s),
          cloudFile(u"/Сверка сентябрь.xlsx"_s, 65536, u"2026-09-30"_s)}},
        {docs,
         {cloudFolder(contracts, 310000000, u"2026-09-21"_s),
          cloudFile(docs + u"/Паспорт.pdf"_s, 1200000, u"2026-09-02"_s),
          cloudFile(docs + u"/СНИЛС.pdf"_s, 640000, u"2026-09-02"_s)}},
        {contracts, {cloudFile(contracts + u"/Аренда квартиры.pdf"_s, 3400000, u"2026-09-21"_s)}},
        {photos, {cloudFolder(year, 379000000000, u"2026-10-16"_s), cloudFolder(site, 420000000, u"2026-10-03"_s)}},
        {year, {}},
        {site, {cloudFile(site + u"/Витрина.jpg"_s, 2800000, u"2026-10-03"_s)}},
        {shop,
         {cloudFolder(shopContracts, 320000000, u"2026-10-01"_s), cloudFolder(notes, 350000000, u"2026-10-14"_s),
          cloudFile(shop + u"/Прайс.xlsx"_s, 98000, u"2026-10-10"_s)}},
        {shopContracts, {cloudFile(shopContracts + u"/Поставка зерна.pdf"_s, 880000, u"2026-10-01"_s)}},
        {notes, {cloudFile(notes + u"/Накладная 42.pdf"_s, 150000, u"2026-10-14"_s)}},
    };
}

CustomSectionData sectionContent(const CustomSection& s)
{
    CustomSectionData data{s.id, s.title, s.subtitle, std::nullopt, std::nullopt, {}, {}, s.webUrl};
    if (s.id != u"study"_s)
        return data;
    data.updatedAt = u"2026-10-18T08:00:00+03:00"_s;
    data.attention = CustomSectionData::Attention{
        u"Новое расписание"_s,
        u"Пришло фото расписания на ноябрь — проверьте и подтвердите, прежде чем оно попадёт в календарь."_s};
    data.stats = {{u"4"_s, u"предмета"_s}, {u"12"_s, u"занятий в месяц"_s}, {u"2"_s, u"задания к пятнице"_s}};
    data.groups = {
        CustomSectionGroup{
            u"Предметы"_s,
            {CustomSectionRow{u"book"_s, u"Английский"_s, u"Пн и Чт, 18:00"_s, u"8 занятий"_s, std::nullopt},
             CustomSectionRow{u"book"_s, u"Математика"_s, u"Вт, 17:30"_s, u"4 занятия"_s, std::nullopt},
             CustomSectionRow{u"book"_s, u"Физика"_s, u"Ср, 16:00"_s, u"4 занятия"_s, std::nullopt},
             CustomSectionRow{u"book"_s, u"Рисование"_s, u"Сб, 11:00"_s, u"4 занятия"_s, std::nullopt}}},
        CustomSectionGroup{
            u"Онлайн"_s,
            {CustomSectionRow{u"globe"_s, u"Кабинет школы"_s, u"оценки и задания"_s, u"2 новых"_s, std::nullopt}}},
    };
    return data;
}

QList<PaymentItem> samplePayments()
{
    return {
        PaymentItem{u"pay-server"_s, u"shop"_s, u"Кофейня"_s, u"Сервер сайта"_s, u"сервер"_s, 1200.0, u"RUB"_s,
                    u"monthly"_s, u"2026-11-05"_s, u"2026-11-05"_s, u"https://hosting.example/billing"_s,
                    u"карта •• 4417, продлевается сама"_s},
        PaymentItem{u"pay-domain"_s, u"shop"_s, u"Кофейня"_s, u"Домен coffee.example"_s, u"домен"_s, std::nullopt,
                    std::nullopt, u"yearly"_s, u"2026-12-01"_s, u"2026-12-01"_s, std::nullopt, std::nullopt},
        PaymentItem{u"pay-music"_s, std::nullopt, std::nullopt, u"Музыкальная подписка"_s, u"подписка"_s, std::nullopt,
                    u"USD"_s, u"monthly"_s, std::nullopt, std::nullopt, u"https://music.example/account"_s,
                    std::nullopt},
    };
}

AccessResponse sampleAccess()
{
    AccessResponse page;
    page.files = {
        AccessFile{u"shop"_s, u"coffee-shop"_s, u"доступы.txt"_s, u"docs/доступы.txt"_s,
                   u"2026-10-17T10:00:00+03:00"_s},
        AccessFile{u"shop"_s, u"coffee-shop"_s, u"почта.txt"_s, u"docs/почта.txt"_s, u"2026-10-12T10:00:00+03:00"_s},
        AccessFile{u"zuvex"_s, u"zuvex-app"_s, u"ключи.txt"_s, u"ops/ключи.txt"_s, u"2026-10-09T10:00:00+03:00"_s},
    };
    page.entries = {
        AccessEntry{u"shop-hosting"_s, u"shop"_s, u"Хостинг сайта"_s, u"https://hosting.example"_s, u"coffee"_s,
                    u"панель управления сервером"_s, u"docs/доступы.txt"_s},
        AccessEntry{u"shop-mail"_s, u"shop"_s, u"Почта кофейни"_s, u"https://mail.example"_s, u"hello@coffee.example"_s,
                    std::nullopt, u"docs/почта.txt"_s},
        AccessEntry{u"shop-domain"_s, u"shop"_s, u"Домен"_s, u"https://registrar.example"_s, std::nullopt,
                    u"продление в декабре"_s, std::nullopt},
        AccessEntry{u"zuvex-store"_s, u"zuvex"_s, u"Магазин приложений"_s, u"https://store.example"_s,
                    u"irina@zuvex.example"_s, std::nullopt, u"ops/ключи.txt"_s},
    };
    page.payments = samplePayments();
    return page;
}

PaymentsResponse samplePaymentsPage()
{
    PaymentsResponse page;
    page.updatedOn = u"2026-10-15"_s;
    page.payments = samplePayments();
    page.balances = {PaymentBalance{u"bal-api"_s, u"Счёт у поставщика моделей"_s, std::nullopt, u"USD"_s, std::nullopt,
                                    u"пополняется вручную"_s, u"https://platform.example/billing"_s}};
    page.incoming = QList<IncomingPayment>{
        IncomingPayment{u"in-studio"_s, u"Студия йоги"_s, u"Личный"_s, 2900.0, u"2026-11-03"_s, 16, u"оплачено"_s}};
    page.incomingExpectedMonth = 2900.0;
    page.knownCount = 1;
    return page;
}

} // namespace

QMap<QString, QList<CloudEntry>> MockPersonalData::sampleCloud()
{
    static const QMap<QString, QList<CloudEntry>> tree = makeSampleCloud(); // made once, thread-safe
    return tree;
}

MockPersonalData::MockPersonalData(const Fixtures& fixtures)
{
    const Fixtures::Mail& mail = fixtures.mail;
    accounts = mail.accounts;
    std::stable_sort(accounts.begin(), accounts.end(),
                     [](const MailAccount& a, const MailAccount& b) { return a.order < b.order; });
    for (auto it = mail.folders.begin(); it != mail.folders.end(); ++it) {
        QList<MailFolder> list = it.value();
        for (MailFolder& f : list)
            if (!f.depth)
                f.depth = 0;
        if (it.key() == mainMailboxId && !list.isEmpty())
            list = withSampleFolders(std::move(list));
        folders.insert(it.key(), list);
    }
    for (const MailMessage& m : mail.messages)
        messages.append(completed(m));
    otherCount = mail.otherCount;

    cloud = sampleCloud();
    for (const CustomSection& s : fixtures.capabilities.modules.customSections.sections)
        sections.append(sectionContent(s));
    access = sampleAccess();
    payments = samplePaymentsPage();
}

} // namespace zuvex
