// A huge answer arriving at the end of a chat on screen: the time to the first painted screen of
// a 20 MB answer of one word and of a 10 MB line of words against that of a 100 KB Markdown
// answer, and the longest the GUI thread is held by one event while the whole text is written.

#include "BenchRatio.h"

#include "App/Kit/FeedView.h"
#include "App/Session/FeedLook.h"
#include "App/Session/SessionFeedModel.h"
#include "ZuvexCore/Live/SessionFeed.h"
#include "ZuvexCore/Relay/RelayEvent.h"
#include "ZuvexCore/Support/Json.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using zuvex::FeedLook;
using zuvex::FeedView;
using zuvex::SessionFeed;
using zuvex::SessionFeedModel;

//! Times every event the application delivers from its loop, and keeps the longest.
class TimedApp final : public QApplication
{
public:
    using QApplication::QApplication;

    qint64 longestNs = 0;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer timer;
        timer.start();
        const bool result = QApplication::notify(receiver, event);
        longestNs = std::max(longestNs, timer.nsecsElapsed());
        --m_depth;
        return result;
    }

private:
    int m_depth = 0;
};

TimedApp* timedApp()
{
    return static_cast<TimedApp*>(QCoreApplication::instance());
}

zuvex::RelayEvent textEvent(qint64 seq, const QString& text)
{
    return zuvex::json::decode<zuvex::RelayEvent>(QJsonObject{{u"seq"_s, seq},
                                                              {u"type"_s, u"text"_s},
                                                              {u"payload"_s, QJsonObject{{u"text"_s, text}}},
                                                              {u"ts"_s, 1765000000000.0 + double(seq)}});
}

QString markdownAnswer(qsizetype size)
{
    QString out;
    for (int turn = 0; out.size() < size; ++turn)
        out += u"## Шаг %1\n\nРазобрался с падением сборки: ответ живёт дольше, чем **клиент**, и "
               "`deleteLater()` срабатывает слишком рано. Порядок такой:\n\n"
               "1. Собрать заново\n2. Прогнать тесты\n- [x] клиент\n- [ ] документация\n\n"
               "| Файл | Было | Стало |\n|---|---|---|\n| `client.cpp` | 3 вызова | 1 вызов |\n\n"
               "```cpp\nauto task = client.send(request);\nco_await task;\nreply->deleteLater();\n```\n\n"_s.arg(turn);
    return out.left(size);
}

QString oneWord(qsizetype size)
{
    return QString(size, u'щ');
}

QString lineOfWords(qsizetype size)
{
    QString out;
    out.reserve(size);
    for (int i = 0; out.size() < size; ++i)
        out += u"слово"_s + QString::number(i % 1000) + u' ';
    return out.left(size);
}

//! A short chat on screen at 900 × 800, following its end, before the answer arrives.
struct Chat
{
    Chat()
    {
        for (qint64 seq = 1; seq <= 6; ++seq)
            feed.apply(zuvex::json::decode<zuvex::RelayEvent>(
                QJsonObject{{u"seq"_s, seq},
                            {u"type"_s, seq % 2 ? u"user"_s : u"text"_s},
                            {u"payload"_s, QJsonObject{{u"text"_s, u"Сообщение номер %1 с текстом"_s.arg(seq)}}},
                            {u"ts"_s, 1765000000000.0 + double(seq)}}));
        model = std::make_unique<SessionFeedModel>(&feed);
        model->setLook(FeedLook::of(QApplication::palette(), u"#C9F24D"_s));
        view.setModel(model.get());
        view.resize(900, 800);
        view.show();
        QCoreApplication::processEvents();
        view.viewport()->installEventFilter(&painted);
    }

    //! Counts the viewport's paint events.
    struct Painted final : QObject
    {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++count;
            return false;
        }
    };

    //! The answer arrives; returns once its first screen is painted, with how long the arrival
    //! itself held the thread (in the application it is one event of its own).
    qint64 arrive(const zuvex::RelayEvent& event)
    {
        painted.count = 0;
        QElapsedTimer arrival;
        arrival.start();
        feed.apply(event);
        const qint64 held = arrival.nsecsElapsed();
        while (painted.count == 0)
            QCoreApplication::processEvents();
        return held;
    }
    bool writing()
    {
        const auto* painter = view.painterFor(model->count() - 1);
        return painter && painter->pending();
    }

    SessionFeed feed;
    std::unique_ptr<SessionFeedModel> model;
    FeedView view;
    Painted painted;
};

const zuvex::RelayEvent& answer(int which)
{
    static const zuvex::RelayEvent markdown = textEvent(7, markdownAnswer(100 * 1000));
    static const zuvex::RelayEvent word = textEvent(7, oneWord(20 * 1000 * 1000));
    static const zuvex::RelayEvent line = textEvent(7, lineOfWords(10 * 1000 * 1000));
    return which == 0 ? markdown : which == 1 ? word : line;
}

void BM_FirstScreen(benchmark::State& state)
{
    const zuvex::RelayEvent& event = answer(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto chat = std::make_unique<Chat>();
        state.ResumeTiming();
        chat->arrive(event);
        state.PauseTiming();
        chat.reset();
        state.ResumeTiming();
    }
}

//! Writes the whole answer on screen, printing the longest single hold of the GUI thread.
void writeWhole(const char* label, int which)
{
    const zuvex::RelayEvent& event = answer(which);
    Chat chat;
    QElapsedTimer wall;
    wall.start();
    timedApp()->longestNs = 0;
    const qint64 arrival = chat.arrive(event);
    while (chat.writing() && wall.elapsed() < 600'000)
        QCoreApplication::processEvents();
    const qint64 longest = std::max(arrival, timedApp()->longestNs);
    std::printf("%s: written whole in %.1f s; longest GUI-thread stall %.1f ms (arrival %.1f ms, longest event "
                "after it %.1f ms) (target <= 50) %s\n",
                label, double(wall.elapsed()) / 1000, double(longest) / 1e6, double(arrival) / 1e6,
                double(timedApp()->longestNs) / 1e6, longest <= 50'000'000 ? "ok" : "OVER TARGET");
}

} // namespace

BENCHMARK(BM_FirstScreen)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApp app(argc, argv);
    writeWhole("100 KB Markdown answer", 0);
    writeWhole("20 MB answer of one word", 1);
    writeWhole("10 MB line of words", 2);
    return zuvex::bench::runWithRatios(
        argc, argv,
        {{"first screen of a 20 MB word / of a 100 KB answer", "BM_FirstScreen/1/iterations:5",
          "BM_FirstScreen/0/iterations:5", 2.0},
         {"first screen of a 10 MB line / of a 100 KB answer", "BM_FirstScreen/2/iterations:5",
          "BM_FirstScreen/0/iterations:5", 2.0}});
}
