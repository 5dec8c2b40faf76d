/*
 * Drives the GitHub account section through its widgets and checks both what it shows and which
 * requests reach a test console. The fixture holds the section, the console and the console's
 * account data; a test sets that data before show(), waits for settled(), then acts on widgets
 * found by object name. Effects that depend on a reply are awaited with QTRY macros, since replies
 * arrive through the event loop. The one table-driven test calls the static text functions
 * directly and needs no fixture.
 */
#include "App/Cabinet/GithubSection.h"
#include "App/Cabinet/SectionParts.h"
#include "App/Kit/KitLabel.h"
#include "AccountFixture.h"
#include "tools/console/HttpFault.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using zuvex::console::HttpFault;
using zuvex::console::Response;

namespace zuvex {

namespace {

using Fixture = test::AccountFixture<GithubSection>;

QLineEdit* entry(const Fixture& f)
{
    // The SecretField found by name wraps a line edit; typing, text and echo mode are all checked
    // on that inner widget.
    return f.find<SecretField>(u"token"_s)->entry();
}

void typeToken(const Fixture& f, const QString& token)
{
    // keyClicks inserts at the cursor and keeps what is there, so without the clear a second
    // attempt would send the refused token joined to the new one.
    entry(f)->clear();
    QTest::keyClicks(entry(f), token);
}

// Gives an empty string when the label is missing or hidden within the section, so a comparison
// with expected text fails instead of crashing. linkedRow itself has to exist, visible or not.
QString rowText(const Fixture& f, const QString& name)
{
    auto* label = f.section->findChild<QWidget*>(u"linkedRow"_s)->findChild<KitLabel*>(name);
    return label && label->isVisibleTo(f.section.get()) ? label->text() : QString();
}

} // namespace

// QTest runs the private slots as tests, and row_data only feeds rows to row. Tests that need
// widgets build their own Fixture, so a linked account or an added fault does not carry over.
class TestGithubSection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void row_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QStringList>("scopes");
        QTest::addColumn<bool>("hasScopes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("login and two scopes") << u"octo"_s << QStringList{u"repo"_s, u"workflow"_s} << true << u"octo"_s
                                              << u"repo, workflow"_s;
        // A null QString stands for no login: row() checks isNull() and leaves link.login unset,
        // so the title falls back to a fixed word.
        QTest::newRow("no login") << QString() << QStringList{u"repo"_s} << true << u"привязан"_s << u"repo"_s;
        QTest::newRow("no scopes") << u"octo"_s << QStringList{} << false << u"octo"_s << QString();
        // Differs from the row above only in the input: there link.scopes stays nullopt, here it
        // holds an empty list, and both give an empty subtitle.
        QTest::newRow("empty scopes") << u"octo"_s << QStringList{} << true << u"octo"_s << QString();
    }
    void row()
    {
        QFETCH(QString, login);
        QFETCH(QStringList, scopes);
        QFETCH(bool, hasScopes);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        GithubLink link{true, std::nullopt, std::nullopt};
        if (!login.isNull())
            link.login = login;
        if (hasScopes)
            link.scopes = scopes;
        QCOMPARE(GithubSection::title(link), title);
        QCOMPARE(GithubSection::scopesLine(link), subtitle);
    }

    // ---- as the owner uses it, against the console

    void linkAndUnlink()
    {
        Fixture f;
        test::OpenedUrls opened;
        f.show();
        QVERIFY(f.settled());
        QVERIFY(f.visible(u"tokenForm"_s));
        QVERIFY(!f.visible(u"linkedRow"_s));
        QCOMPARE(entry(f)->echoMode(), QLineEdit::Password);
        QVERIFY(!f.find<QPushButton>(u"link"_s)->isEnabled());
        f.shot(u"github-form-dark"_s);

        QTest::mouseClick(f.find<QPushButton>(u"tokenHelp"_s), Qt::LeftButton);
        QCOMPARE(opened.urls, QList<QUrl>{QUrl(GithubSection::tokenPage)});

        // A token the console refuses stays in the field, with the console's text below.
        typeToken(f, u"ghp_wrong"_s);
        QVERIFY(f.find<QPushButton>(u"link"_s)->isEnabled());
        QTest::mouseClick(f.find<QPushButton>(u"link"_s), Qt::LeftButton);
        QTRY_VERIFY(f.visible(u"failure"_s));
        QCOMPARE(f.find<KitLabel>(u"failure"_s)->text(), u"GitHub не принял токен"_s);
        QCOMPARE(entry(f)->text(), u"ghp_wrong"_s);
        QVERIFY(f.visible(u"tokenForm"_s));

        typeToken(f, f.desk->acceptedToken);
        QTest::mouseClick(f.find<QPushButton>(u"link"_s), Qt::LeftButton);
        QTRY_VERIFY(f.visible(u"linkedRow"_s));
        QVERIFY(!f.visible(u"failure"_s)); // the attempt cleared it
        QVERIFY(!f.visible(u"tokenForm"_s));
        // Success empties the field, while the refusal above left the text as typed.
        QCOMPARE(entry(f)->text(), QString());
        QCOMPARE(rowText(f, u"title"_s), u"owner-dev"_s);
        QCOMPARE(rowText(f, u"subtitle"_s), u"repo, workflow"_s);
        QCOMPARE(rowText(f, u"meta"_s), u"привязан"_s);
        const QList<console::RecordedRequest> sent = f.requestsTo("POST", u"/api/github"_s);
        // One POST for the refused token and one for the accepted token, so index 1 is the
        // successful attempt.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].json(), QJsonValue(QJsonObject{{u"token"_s, f.desk->acceptedToken}}));
        f.shot(u"github-linked-dark"_s);

        QTest::mouseClick(f.find<QPushButton>(u"unlink"_s), Qt::LeftButton);
        QTRY_VERIFY(f.visible(u"tokenForm"_s));
        QCOMPARE(f.requestsTo("DELETE", u"/api/github"_s).size(), 1);
        QVERIFY(f.requestsTo("DELETE", u"/api/github"_s).at(0).body.isEmpty());
    }

    void linkedLight()
    {
        Fixture f;
        f.desk->github = QJsonObject{{u"linked"_s, true}, {u"login"_s, u"owner-dev"_s},
                                     {u"scopes"_s, QJsonArray{u"repo"_s}}};
        f.show(false, {980, 500});
        QVERIFY(f.settled());
        QVERIFY(f.visible(u"linkedRow"_s));
        f.shot(u"github-linked-light"_s);
    }

    void blanksAreSentAsTyped()
    {
        Fixture f;
        f.show();
        QVERIFY(f.settled());
        // Three spaces enable the button and arrive unchanged in the JSON, so the section does not
        // trim them; judging the token is left to the console.
        typeToken(f, u"   "_s);
        QVERIFY(f.find<QPushButton>(u"link"_s)->isEnabled());
        QTest::mouseClick(f.find<QPushButton>(u"link"_s), Qt::LeftButton);
        QTRY_COMPARE(f.requestsTo("POST", u"/api/github"_s).size(), 1);
        QCOMPARE(f.requestsTo("POST", u"/api/github"_s).at(0).json(),
                 QJsonValue(QJsonObject{{u"token"_s, u"   "_s}}));
    }

    void notLinkedObject()
    {
        Fixture f;
        // The linked flag decides, not the login: a leftover login still gives the token form.
        f.desk->github = QJsonObject{{u"linked"_s, false}, {u"login"_s, u"old-login"_s}};
        f.show();
        QVERIFY(f.settled());
        QVERIFY(f.visible(u"tokenForm"_s));
        QVERIFY(!f.visible(u"linkedRow"_s));
    }

    void unlinkUnreachable()
    {
        Fixture f;
        f.desk->github = QJsonObject{{u"linked"_s, true}, {u"login"_s, u"owner-dev"_s}};
        f.show();
        QVERIFY(f.settled());
        QVERIFY(f.visible(u"linkedRow"_s));
        // Added after the first load, so that load succeeds. The prefix covers both the DELETE and
        // the GET that follows it.
        f.console.addFault(HttpFault::prefix("/api/github").drop());
        QTest::mouseClick(f.find<QPushButton>(u"unlink"_s), Qt::LeftButton);
        // One GET belongs to the first load; a second proves that the section reads the state
        // again after the failed unlink.
        QTRY_VERIFY(f.requestsTo("GET", u"/api/github"_s).size() >= 2);
        QVERIFY(f.settled());
        QVERIFY(f.visible(u"tokenForm"_s));
        QVERIFY(!f.visible(u"failure"_s));
    }

    void notPaired()
    {
        // Nothing can be sent, so nothing may look done: the token stays and the reason shows.
        Fixture f(false);
        f.show();
        QVERIFY(f.settled());
        QVERIFY(f.visible(u"tokenForm"_s));
        typeToken(f, u"ghp_typed"_s);
        QTest::mouseClick(f.find<QPushButton>(u"link"_s), Qt::LeftButton);
        QTRY_VERIFY(f.visible(u"failure"_s));
        QCOMPARE(f.find<KitLabel>(u"failure"_s)->text(), GithubState::noConnection);
        QCOMPARE(entry(f)->text(), u"ghp_typed"_s);
        // The failure text was produced without the console: not one request reached it.
        QVERIFY(f.console.requests().isEmpty());
    }
};

} // namespace zuvex

// Supplies main(), which makes this file a program of its own. The .moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(zuvex::TestGithubSection)
#include "tst_github_section.moc"
