/*
 * Checks how the mock V2 backend handles mail: paging, refusals, attachments, mailbox order,
 * replies, assignments, flags and moves. Paging and ordering run against a small hand-built
 * fixture with predictable ids, while the other tests mostly use the shipped demo and name its
 * messages by id. Calls that change mail are made on a const MockV2, and their effect is checked
 * by reading back through the same object, so the order of calls inside a test matters. Refusals
 * are compared by error code, and in the table rows by message as well.
 */
#include "DemoCheck.h"

using namespace Qt::StringLiterals;
using namespace zuvex;
using namespace zuvex::test;

namespace {

const QString mainBox = u"irina@zuvex.example"_s; // the sample main mailbox
const QString shopBox = u"hello@coffee.example"_s;

// Seven inbox messages of one mailbox, and accounts a, b, c.
MockV2 sevenMessages()
{
    V2::Fixtures f;
    // Filled by position, so reordering the members of V2::MailAccount would silently change what
    // these values mean.
    for (const QString& id : {u"a"_s, u"b"_s, u"c"_s})
        f.mail.accounts.append(V2::MailAccount{id, id, id, 0, false, 0, {}, {}, {}});
    // Only the id and mailbox are set. The folder stays at its default, and the paging test still
    // expects all seven messages under INBOX.
    for (int i = 0; i < 7; ++i) {
        V2::MailMessage m;
        m.id = u"m%1"_s.arg(i);
        m.accountId = u"a"_s;
        f.mail.messages.append(m);
    }
    return MockV2(f, fixedClock());
}

// Keeps the list order, so comparing the result checks the sequence as well as the membership.
QStringList idsOf(const QList<V2::MailMessage>& list)
{
    QStringList ids;
    for (const auto& m : list)
        ids.append(m.id);
    return ids;
}

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row.
// As the Q_OBJECT class lives in a .cpp file, the .moc include at the bottom is required for
// linking.
class TestMockV2Mail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The next column is the offset to ask for afterwards, or empty once the page reaches the last
    // message. With offset 3 and limit 2 the page is m3 and m4, and 3 + 2 = 5 is still below 7, so
    // next is 5.
    void pages_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<std::optional<qint64>>("next");
        // An offset below zero counts as 0 and a limit of 0 still yields one message, hence m0 and
        // next 1.
        QTest::newRow("negative offset, no limit")
            << qint64(-5) << qint64(0) << QStringList{u"m0"_s} << std::optional<qint64>(1);
        QTest::newRow("the middle") << qint64(3) << qint64(2) << QStringList{u"m3"_s, u"m4"_s}
                                    << std::optional<qint64>(5);
        QTest::newRow("the end") << qint64(5) << qint64(10) << QStringList{u"m5"_s, u"m6"_s} << std::optional<qint64>();
        QTest::newRow("past the end") << qint64(10) << qint64(3) << QStringList() << std::optional<qint64>();
        // Adding 2 to the largest qint64 would overflow, so the end of the page can't be worked
        // out as a plain offset + limit.
        QTest::newRow("the largest limit")
            << qint64(2) << std::numeric_limits<qint64>::max()
            << QStringList{u"m2"_s, u"m3"_s, u"m4"_s, u"m5"_s, u"m6"_s} << std::optional<qint64>();
        // Treated like a limit of 0: one message. It is the last one, so there is no next offset.
        QTest::newRow("a negative limit") << qint64(6) << qint64(-3) << QStringList{u"m6"_s} << std::optional<qint64>();
    }
    void pages()
    {
        QFETCH(qint64, offset);
        QFETCH(qint64, limit);
        QFETCH(QStringList, ids);
        QFETCH(std::optional<qint64>, next);
        const V2::MailMessageList page = sevenMessages().mailMessagePage(u"a"_s, u"INBOX"_s, offset, limit);
        QCOMPARE(idsOf(page.messages), ids);
        // The total counts the whole folder whatever the page holds, even for the row past the end
        // that returns no messages.
        QCOMPARE(page.total, 7);
        QCOMPARE(page.nextOffset, next);
        QCOMPARE(page.accountId, u"a"_s);
        QCOMPARE(page.folderId, u"INBOX"_s);
        for (const auto& m : page.messages)
            QVERIFY(!m.body && !m.to && !m.files);
    }

    void refusals_data()
    {
        // Columns must exist before the first row. Each row then gives the call, the expected
        // error code and the expected message.
        addFailureColumns();
        const QString nf = u"not_found"_s;
        QTest::newRow("page: no mailbox")
            << DemoAction([](auto& d) { d.mailMessagePage(u"x"_s, u"INBOX"_s, 0, 5); }) << nf << u"ящик не найден"_s;
        // The attachments test reads index 5 of this same message, so an index is matched as a
        // number of its own and is not a position in the list.
        QTest::newRow("attachment: no such index")
            << DemoAction([](auto& d) { d.mailAttachment(u"all"_s, u"mail-3"_s, 1); }) << nf << u"вложение не найден"_s;
        QTest::newRow("attachment: no message")
            << DemoAction([](auto& d) { d.mailAttachment(u"all"_s, u"nope"_s, 0); }) << nf << u"вложение не найден"_s;
        QTest::newRow("attachment: no files")
            << DemoAction([](auto& d) { d.mailAttachment(u"all"_s, u"mail-6"_s, 0); }) << nf << u"вложение не найден"_s;
        // Mailbox and message are both unknown here, so getting text_required proves that the text
        // is checked before the lookup.
        QTest::newRow("reply: blank before the lookup")
            << DemoAction([](auto& d) { d.replyToMail(u"x"_s, u"nope"_s, u" \n "_s); }) << u"text_required"_s
            << u"пустой ответ"_s;
        QTest::newRow("reply: no message")
            << DemoAction([](auto& d) { d.replyToMail(u"all"_s, u"nope"_s, u"Да"_s); }) << nf << u"письмо не найден"_s;
        QTest::newRow("assign: no message")
            << DemoAction([](auto& d) { d.assignMail(shopBox, u"mail-1"_s, {}, {}); }) << nf << u"письмо не найден"_s;
        // Again both ids are unknown: an empty set of flags is refused before the message is
        // looked for.
        QTest::newRow("flags: none") << DemoAction([](auto& d) { d.setMailFlags(u"x"_s, u"nope"_s, {}); })
                                     << u"flags_required"_s << u"нужно read или important"_s;
        QTest::newRow("flags: no message") << DemoAction([](auto& d) {
            d.setMailFlags(u"all"_s, u"nope"_s, {true, {}});
        }) << nf << u"письмо не найден"_s;
        QTest::newRow("move: blank target") << DemoAction([](auto& d) { d.moveMail(u"x"_s, u"nope"_s, u" \t"_s); })
                                            << u"to_required"_s << u"куда перенести"_s;
        QTest::newRow("move: no message")
            << DemoAction([](auto& d) { d.moveMail(u"all"_s, u"nope"_s, u"trash"_s); }) << nf << u"письмо не найден"_s;
        QTest::newRow("move: no such folder")
            << DemoAction([](auto& d) { d.moveMail(u"all"_s, u"mail-1"_s, u"archive"_s); }) << u"bad_folder"_s
            << u"служба почты переносит только между служебными папками"_s;
        // Role names are case-sensitive: "trash" is accepted in the moves test, "TRASH" is not.
        QTest::newRow("move: a role in capitals")
            << DemoAction([](auto& d) { d.moveMail(u"all"_s, u"mail-1"_s, u"TRASH"_s); }) << u"bad_folder"_s
            << u"служба почты переносит только между служебными папками"_s;
        // Spaces around a target are dropped, as the moves test shows with " trash ", but a line
        // break is not. Switching to QString::trimmed() would make this target valid and break the
        // row.
        QTest::newRow("move: a line break is kept")
            << DemoAction([](auto& d) { d.moveMail(u"all"_s, u"mail-1"_s, u"trash\n"_s); }) << u"bad_folder"_s
            << u"служба почты переносит только между служебными папками"_s;
    }
    void refusals() { checkFailureRow(shippedDemo()); }

    void moveWithoutFolders()
    {
        // Message m0 exists in mailbox a, so the refusal concerns the target: the fixture defines
        // no folders, which leaves the role "trash" nothing to resolve to.
        const MockV2 demo = sevenMessages();
        const auto error = apiErrorOf([&] { demo.moveMail(u"a"_s, u"m0"_s, u"trash"_s); });
        QVERIFY(error);
        QCOMPARE(error->error, u"bad_folder"_s);
    }

    void attachments()
    {
        const MockV2 demo = shippedDemo();
        // The mock's content is a placeholder line with the file name in it, which reveals which
        // attachment was picked.
        QCOMPARE(QString::fromUtf8(demo.mailAttachment(mainBox, u"mail-2"_s, 1)),
                 u"Подставное вложение «Вложение 2.pdf»"_s);
        QCOMPARE(QString::fromUtf8(demo.mailAttachment(u"all"_s, u"mail-3"_s, 5)),
                 u"Подставное вложение «macro.xlsm»"_s);
        QCOMPARE(QString::fromUtf8(demo.mailAttachment(u"all"_s, u"mail-1"_s, 0)),
                 u"Подставное вложение «Скриншот.png»"_s);
    }

    void accountOrder_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("order");
        // "B" matches b, "x" is unknown and the second "b" is a repeat, which leaves just b.
        // Mailboxes not asked for follow in their former order, giving b, a, c.
        QTest::newRow("letter case ignored, unknown and repeats dropped")
            << QStringList{u"B"_s, u"x"_s, u"b"_s} << QStringList{u"b"_s, u"a"_s, u"c"_s};
        QTest::newRow("nothing asked") << QStringList() << QStringList{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("all reversed") << QStringList{u"c"_s, u"b"_s, u"a"_s} << QStringList{u"c"_s, u"b"_s, u"a"_s};
    }
    void accountOrder()
    {
        QFETCH(QStringList, ids);
        QFETCH(QStringList, order);
        const MockV2 demo = sevenMessages();
        const auto accounts = demo.setMailAccountOrder(ids).accounts;
        QStringList got;
        for (qsizetype i = 0; i < accounts.size(); ++i) {
            got.append(accounts.at(i).id);
            // Order values are renumbered from 0 without gaps to match the new positions.
            QCOMPARE(accounts.at(i).order, i);
        }
        QCOMPARE(got, order);
        // A later read must return the same list, so the order is stored and not merely echoed in
        // the response.
        QCOMPARE(demo.mailAccounts().accounts, accounts);
    }

    void replies_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        // The text is trimmed before counting, which leaves the 6 letters of "Оплачу". Without a
        // sender address the line shows the sender's name, and asking through "all" still replies
        // from the message's own mailbox.
        QTest::newRow("no address, subject gets Re")
            << u"all"_s << u"mail-1"_s << u"  Оплачу \n"_s
            << u"ответ с irina@zuvex.example на Бухгалтерия: «Re: Счёт», 6 знаков"_s;
        // The length counts characters as a reader sees them: two letters, a space and one emoji
        // with a skin tone make 4. The same text is 5 code points and 7 UTF-16 units, so
        // QString::size() would give the wrong number.
        QTest::newRow("RE: kept, address used")
            << mainBox << u"mail-2"_s << u"Да 👍🏽"_s
            << u"ответ с irina@zuvex.example на grain@supplier.example: «RE: Поставка на ноябрь», 4 знаков"_s;
    }
    void replies()
    {
        QFETCH(QString, account);
        QFETCH(QString, message);
        QFETCH(QString, text);
        QFETCH(QString, line);
        const MockV2 demo = shippedDemo();
        // A snapshot of the whole state, compared again at the end, shows that a dry run leaves
        // nothing behind.
        const QJsonObject before = stateJson(demo);
        const V2::MailReplyResponse r = demo.replyToMail(account, message, text);
        QVERIFY(!r.sent && r.dryRun);
        QCOMPARE(r.wouldDo, QList<QString>{line});
        QCOMPARE(r.message, u"Пробный режим: письмо не отправлено (на сервере нет ZUVEX_V2_MAIL_SEND=1)"_s);
        QCOMPARE(stateJson(demo), before);
    }

    void assignments()
    {
        const MockV2 demo = shippedDemo();
        const V2::MailMessage m = demo.mailMessage(u"all"_s, u"mail-6"_s);
        // With no project and a blank instruction, the default instruction and the message's own
        // project are used. The text joins instruction, origin line and body with blank lines
        // between them.
        V2::DispatchResult d = demo.assignMail(u"all"_s, u"mail-6"_s, {}, u"  "_s);
        QCOMPARE(d.text,
                 u"Разобрать письмо и сделать, что в нём просят.\n\nПисьмо от Гость в ящик hello@coffee.example, "
                 u"тема «Заказ на вечер».\n\nМожно ли заказать торт к 19:00?"_s);
        QCOMPARE(d.items.at(0).projectId, std::optional<QString>(u"shop"_s)); // the message's project
        QCOMPARE(d.source, V2::DispatchSource::text);
        // The result can be fetched again by its id, while the message itself stays as it was.
        QCOMPARE(demo.dispatchResult(d.id), d);
        QCOMPARE(demo.mailMessage(u"all"_s, u"mail-6"_s), m);
        // An instruction that is given replaces the default after trimming, and a given project is
        // the one used.
        d = demo.assignMail(mainBox, u"mail-4"_s, u"zuvex"_s, u" Ответить курьерам "_s);
        QVERIFY(d.text.startsWith(u"Ответить курьерам\n\n"_s));
        QVERIFY(d.text.endsWith(u"\n\nКоллеги, с понедельника новые зоны."_s));
        QCOMPARE(d.items.at(0).projectId, std::optional<QString>(u"zuvex"_s));
        // Neither a project given nor one on the message: the text decides, and here names none.
        d = demo.assignMail(shopBox, u"mail-7"_s, {}, {});
        QCOMPARE(d.items.at(0).projectId, std::nullopt);
    }

    void flags()
    {
        const MockV2 demo = shippedDemo();
        // The request speaks of read and the message stores unread, so read = false must come back
        // as unread = true.
        V2::MailActionResponse r = demo.setMailFlags(u"all"_s, u"mail-2"_s, {false, {}});
        QCOMPARE(r, (V2::MailActionResponse{true, std::nullopt}));
        QCOMPARE(demo.mailMessage(u"all"_s, u"mail-2"_s).unread, std::optional<bool>(true));
        // Only the important flag is given here. An absent flag means leave alone, so the unread
        // state set above must survive.
        demo.setMailFlags(u"all"_s, u"mail-2"_s, {{}, false});
        const V2::MailMessage m = demo.mailMessage(u"all"_s, u"mail-2"_s);
        QVERIFY(!m.important);
        QCOMPARE(m.unread, std::optional<bool>(true));
        const auto accounts = demo.mailAccounts().accounts;
        QCOMPARE(accounts, MockPersonalData(demo.fixtures()).accounts); // counts untouched
    }

    void moves()
    {
        const MockV2 demo = shippedDemo();
        // A target may be a role or a folder id. The role "trash", once its spaces are dropped,
        // resolves to the folder id "Trash".
        QCOMPARE(demo.moveMail(u"all"_s, u"mail-1"_s, u" trash "_s), (V2::MailActionResponse{true, std::nullopt}));
        QCOMPARE(demo.mailMessage(u"all"_s, u"mail-1"_s).folderId, std::optional<QString>(u"Trash"_s));
        // Moving to the folder the message is already in succeeds with a note instead of failing.
        QCOMPARE(demo.moveMail(u"all"_s, u"mail-1"_s, u"Trash"_s),
                 (V2::MailActionResponse{true, u"письмо уже в этой папке"_s}));
        QCOMPARE(idsOf(demo.mailMessages(mainBox, u"trash"_s).messages), QStringList{u"mail-1"_s});
        QVERIFY(!idsOf(demo.mailMessages(mainBox, u"INBOX"_s).messages).contains(u"mail-1"_s));
        // The message's own mailbox decides, also when asked through "all".
        const auto elsewhere = apiErrorOf([&] { demo.moveMail(u"all"_s, u"mail-6"_s, u"INBOX/Клиенты"_s); });
        QVERIFY(elsewhere); // the shop's mailbox has no such folder
        QCOMPARE(elsewhere->error, u"bad_folder"_s);
    }

    void aMoveIntoAMainMailboxSubfolder()
    {
        const MockV2 demo = shippedDemo();
        demo.moveMail(mainBox, u"mail-3"_s, u"INBOX/Клиенты"_s);
        QCOMPARE(demo.mailMessage(mainBox, u"mail-3"_s).folderId, std::optional<QString>(u"INBOX/Клиенты"_s));
        // "other" gathers mail from folders such as this subfolder. The exact match also relies on
        // the shipped demo having no other main mailbox message there.
        QCOMPARE(idsOf(demo.mailMessages(mainBox, u"other"_s).messages), QStringList{u"mail-3"_s});
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestMockV2Mail)
#include "tst_mock_v2_mail.moc"
