// What the chat feed leaves on screen after a resize, a splitter drag, an appearance, accent or
// text-size change must be what the same chat shows when built fresh in that state. The screen
// is read with QScreen::grabWindow: it gives the pixels the window really holds, stale ones
// included, where QWidget::grab would repaint everything and hide them.

#include "App/Kit/FeedView.h"
#include "App/Kit/Look.h"
#include "App/Platform/Preferences.h"
#include "App/Session/ChatFeed.h"
#include "App/Session/SessionFeedModel.h"
#include "ZuvexCore/Live/SessionFeed.h"
#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Support/Json.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

QString answer(int turn)
{
    return u"Разобрался с падением сборки номер %1: ответ живёт дольше, чем **клиент**, а `deleteLater()` "
           "срабатывает слишком рано, поэтому обработчик читает уже освобождённую память.\n\n"
           "## Что изменилось\n\n"
           "| Файл | Было | Стало |\n|---|---|---|\n| `client.cpp` | 3 вызова | 1 вызов |\n"
           "| `reply.cpp` | без проверки времени жизни ответа | с проверкой |\n\n"
           "```cpp\nauto task = client.send(request);\nco_await task;\nreply->deleteLater();\n```\n\n"
           "1. Собрать заново\n2. Прогнать тесты\n\n- [x] клиент\n- [ ] документация"_s.arg(turn);
}

QString output(int turn)
{
    QString out;
    for (int line = 0; line < 7; ++line)
        out += u"src/module_%1/file_%2.cpp:%3: собрано без предупреждений\n"_s.arg(turn).arg(line).arg(line * 13);
    return out;
}

//! Some turns of a chat with every kind of row: bubbles, thinking, Markdown with a table and
//! code, tool calls with output, an edit, an agent card and the turn's result.
std::unique_ptr<SessionFeed> chat()
{
    QJsonArray events;
    qint64 seq = 0;
    const auto add = [&](const char* type, QJsonObject payload) {
        events.append(QJsonObject{{u"seq"_s, ++seq}, {u"type"_s, QLatin1StringView(type)}, {u"payload"_s, payload},
                                  {u"ts"_s, 1765000000000.0 + double(seq) * 731.5}});
    };
    for (int turn = 0; turn < 12; ++turn) {
        const QString n = QString::number(turn);
        add("user", {{u"text"_s, u"Почини падающий тест %1 и прогони сборку ещё раз, пожалуйста; потом расскажи, "
                                 "что было не так."_s.arg(turn)}});
        add("thinking", {{u"text"_s, u"Нужно посмотреть, где создаётся клиент.\nПотом проверить время жизни."_s}});
        add("text", {{u"text"_s, answer(turn)}});
        add("tool_use", {{u"toolUseId"_s, u"bash-"_s + n},
                         {u"name"_s, u"Bash"_s},
                         {u"input"_s, QJsonObject{{u"command"_s, u"cmake --build build -j8 && ctest --output-on-failure"_s}}},
                         {u"display"_s, QJsonObject{{u"kind"_s, u"bash"_s}, {u"title"_s, u"Bash"_s},
                                                    {u"subtitle"_s, u"Собрать и прогнать тесты"_s}}}});
        add("tool_result", {{u"toolUseId"_s, u"bash-"_s + n}, {u"content"_s, output(turn)}, {u"isError"_s, false}});
        add("tool_use", {{u"toolUseId"_s, u"edit-"_s + n},
                         {u"name"_s, u"Edit"_s},
                         {u"input"_s, QJsonObject{{u"file_path"_s, u"src/client.cpp"_s},
                                                  {u"old_string"_s, u"reply->deleteLater();\nreturn;"_s},
                                                  {u"new_string"_s, u"co_await task;"_s}}}});
        add("tool_result", {{u"toolUseId"_s, u"edit-"_s + n}, {u"content"_s, u"Файл изменён."_s}, {u"isError"_s, false}});
        add("tool_use", {{u"toolUseId"_s, u"agent-"_s + n},
                         {u"name"_s, u"Agent"_s},
                         {u"input"_s, QJsonObject{{u"description"_s, u"Проверить другие формы"_s},
                                                  {u"subagent_type"_s, u"explorer"_s},
                                                  {u"prompt"_s, u"Найди другие места с trim()"_s}}}});
        add("tool_result", {{u"toolUseId"_s, u"agent-"_s + n}, {u"content"_s, u"Других мест нет."_s},
                            {u"agent"_s, QJsonObject{{u"status"_s, u"completed"_s}}}});
        add("text", {{u"text"_s, u"Готово: тесты проходят."_s}});
        add("result", {{u"text"_s, u"Готово"_s}, {u"costUsd"_s, 0.0421}, {u"durationMs"_s, 18250},
                       {u"tokens"_s, QJsonObject{{u"total"_s, 17056}}}});
    }
    const QByteArray page = QJsonDocument(QJsonObject{{u"events"_s, events}, {u"lastSeq"_s, seq},
                                                      {u"state"_s, u"idle"_s}})
                                .toJson(QJsonDocument::Compact);
    auto feed = std::make_unique<SessionFeed>();
    for (const RelayEvent& event : json::decodeBytes<RelayAPI::EventPage>(page).events)
        feed->apply(event);
    return feed;
}

//! A window as the application has it: a sidebar and the chat's feed in a splitter.
struct Window
{
    Window(SessionFeed* feed, Preferences* preferences, QSize size, int sidebar)
    {
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        splitter = new QSplitter(&window);
        splitter->setChildrenCollapsible(false);
        auto* side = new QWidget;
        side->setMinimumWidth(120);
        splitter->addWidget(side);
        chatFeed = new ChatFeed(feed, preferences);
        splitter->addWidget(chatFeed);
        splitter->setStretchFactor(1, 1);
        layout->addWidget(splitter);
        window.resize(size);
        window.show();
        splitter->setSizes({sidebar, size.width() - sidebar - splitter->handleWidth()});
    }

    FeedView* view() const { return chatFeed->view(); }

    //! Waits until every row is measured at the current width and what that moved is painted.
    bool settle()
    {
        const bool measured = QTest::qWaitFor([&] {
            for (qsizetype row = 0; row < view()->model()->count(); ++row)
                if (!view()->isExact(row))
                    return false;
            return true;
        });
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        return measured;
    }

    QImage screen() const
    {
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    //! Drags the splitter's handle by `dx` with the mouse.
    void dragSplitter(int dx)
    {
        QSplitterHandle* handle = splitter->handle(1);
        const QPointF start = handle->mapToGlobal(QPointF(handle->width() / 2.0, handle->height() / 2.0));
        const auto send = [&](QEvent::Type type, qreal by, Qt::MouseButtons buttons) {
            // The handle moves under the pointer: each point is placed from where it is now.
            const QPointF global = start + QPointF(by, 0);
            QMouseEvent event(type, handle->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(handle, &event);
        };
        send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step) {
            send(QEvent::MouseMove, dx * step / 4.0, Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        send(QEvent::MouseButtonRelease, dx, Qt::NoButton);
    }

    QWidget window;
    QSplitter* splitter = nullptr;
    ChatFeed* chatFeed = nullptr;
};

enum class Change { wider, narrower, splitter, darkLightDark, light, accent, textSize, streamed };

//! The deltas of an answer that grows by lines and paragraphs, a code block and a list among them.
QString streamedDelta(int i)
{
    if (i == 90)
        return u"\n\n```cpp\nauto task = client.send(request);\n"_s;
    if (i == 91)
        return u"co_await task;\n```\n\n"_s;
    if (i >= 150 && i < 160)
        return u"- пункт списка номер %1\n"_s.arg(i);
    if (i % 40 == 39)
        return u"конец абзаца.\n\n"_s;
    return u"слово%1 "_s.arg(i % 97);
}

//! Where two pictures differ, for the failure message.
QString difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return u"sizes %1x%2 and %3x%4"_s.arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (lineA[x] != lineB[x])
                box |= QRect(x, y, 1, 1);
    }
    return u"pixels differ in %1,%2 %3x%4"_s.arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
}

} // namespace

class TestFeedRepaint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_preferences = Preferences::inMemory();
        m_preferences->setString(u"zuvex.theme"_s, u"dark"_s);
        m_preferences->setDouble(u"zuvex.textScale"_s, 13);
        m_look = std::make_unique<Look>(m_preferences.get(), nullptr);
        m_look->apply();
        m_feed = chat();
    }
    void cleanup()
    {
        m_feed.reset();
        m_look.reset();
        m_preferences.reset();
    }

    void showsWhatAFreshFeedShows_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("sidebar");
        // Each change starts from an 860 × 640 window with a 220-point sidebar, dark, text size 13.
        QTest::newRow("wider") << int(Change::wider) << QSize(1180, 640) << 220;
        QTest::newRow("narrower") << int(Change::narrower) << QSize(640, 600) << 220;
        QTest::newRow("splitter drag") << int(Change::splitter) << QSize(860, 640) << 380;
        QTest::newRow("dark, light, dark") << int(Change::darkLightDark) << QSize(860, 640) << 220;
        QTest::newRow("light") << int(Change::light) << QSize(860, 640) << 220;
        QTest::newRow("accent") << int(Change::accent) << QSize(860, 640) << 220;
        QTest::newRow("text size 13 to 18") << int(Change::textSize) << QSize(860, 640) << 220;
        QTest::newRow("streamed answer") << int(Change::streamed) << QSize(860, 640) << 220;
    }
    void showsWhatAFreshFeedShows()
    {
        QFETCH(int, change);
        QFETCH(QSize, size);
        QFETCH(int, sidebar);
        Window changed(m_feed.get(), m_preferences.get(), QSize(860, 640), 220);
        QVERIFY(changed.settle());
        QVERIFY(changed.view()->following());
        switch (Change(change)) {
        case Change::wider: changed.window.resize(1180, 640); break;
        case Change::narrower: changed.window.resize(640, 600); break;
        case Change::splitter: changed.dragSplitter(160); break;
        case Change::darkLightDark:
            m_preferences->setString(u"zuvex.theme"_s, u"light"_s);
            QVERIFY(changed.settle());
            m_preferences->setString(u"zuvex.theme"_s, u"dark"_s);
            break;
        case Change::light: m_preferences->setString(u"zuvex.theme"_s, u"light"_s); break;
        case Change::accent: m_preferences->setString(u"zuvex.accent"_s, u"#4DA3F2"_s); break;
        case Change::textSize: m_preferences->setDouble(u"zuvex.textScale"_s, 18); break;
        case Change::streamed:
            // Frame by frame, as it streams: each frame repaints only what changed and scrolls
            // the rest, and the scroll bar's thumb shrinks as the answer grows.
            for (int i = 0; i < 400; ++i) {
                m_feed->appendTextDelta(streamedDelta(i));
                if (i % 6 == 5) {
                    changed.view()->applyChanges();
                    QCoreApplication::processEvents();
                }
            }
            // The frame of the last deltas, now rather than when its timer fires.
            changed.view()->applyChanges();
            break;
        }
        QVERIFY(changed.settle());
        const QImage after = changed.screen();

        Window fresh(m_feed.get(), m_preferences.get(), size, sidebar);
        QVERIFY(fresh.settle());
        QCOMPARE(fresh.chatFeed->width(), changed.chatFeed->width());
        const QImage expected = fresh.screen();
        QVERIFY(!expected.isNull());
        // The fresh window itself holds what a whole repaint of it draws.
        const QImage repainted = fresh.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY2(expected == repainted, qPrintable(difference(expected, repainted)));
        if (after != expected) {
            const QString folder = QDir::temp().filePath(u"zuvex-feed-repaint"_s);
            QDir().mkpath(folder);
            const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
            after.save(folder + u'/' + name + u"-after.png"_s);
            expected.save(folder + u'/' + name + u"-fresh.png"_s);
            QFAIL(qPrintable(difference(after, expected) + u"; pictures in "_s + folder));
        }
    }

private:
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<Look> m_look;
    std::unique_ptr<SessionFeed> m_feed;
};

} // namespace zuvex

QTEST_MAIN(zuvex::TestFeedRepaint)
#include "tst_feed_repaint.moc"
