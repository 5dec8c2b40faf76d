// The chat feed view over 3,000 mixed rows: showing, resizing and scrolling it against laying
// out and painting only the rows visible in the same viewports; a streamed delta at the end of
// that feed against one paragraph's layout; the last 1,000 of 20,000 deltas against the first
// 1,000; the CPU a view takes while an answer streams at 175 deltas a second; and the view's own
// resident memory per 1,000 rows.

#include "BenchRatio.h"

#include "App/Kit/FeedRichText.h"
#include "App/Kit/FeedView.h"
#include "App/Session/FeedLook.h"
#include "App/Session/SessionFeedModel.h"
#include "ZuvexCore/Live/SessionFeed.h"
#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Support/Json.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <malloc.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

using zuvex::FeedLook;
using zuvex::FeedRowPainter;
using zuvex::FeedView;
using zuvex::SessionFeed;
using zuvex::SessionFeedModel;

// Pairs cases that drive a real FeedView with reference cases that do just the work its screen
// needs. Shown renders a view into an image, viewports() uses it once to record which rows each
// case shows, and layOutOnly replays those rows with new painters. The cases that only read use
// sharedFeed, while Streaming builds a feed of its own because its deltas change it. main measures
// memory and the real-time stream first, then runs the timed cases and compares them by name.
constexpr int kRows = 3000;
constexpr int kHeight = 800;

// Only the number in the first sentence changes with the turn, so these rows cost about the same
// to lay out while their texts differ.
QString markdown(int turn)
{
    return u"Разобрался с падением сборки номер %1. Причина в порядке инициализации клиента: "
           "ответ живёт дольше, чем **клиент**, и `deleteLater()` срабатывает слишком рано.\n\n"
           "## Что изменилось\n\n"
           "| Файл | Было | Стало |\n|---|---|---|\n| `client.cpp` | 3 вызова | 1 вызов |\n| `reply.cpp` | без проверки | с проверкой |\n\n"
           "```cpp\nauto task = client.send(request);\nco_await task;\nreply->deleteLater();\n```\n\n"
           "1. Собрать заново\n2. Прогнать тесты\n- [x] клиент\n- [ ] документация"_s.arg(turn);
}

QString output(int seed, int lines)
{
    QString out;
    for (int line = 0; line < lines; ++line)
        out += u"src/module_%1/file_%2.cpp:%3: собрано без предупреждений, время %4 мс\n"_s.arg(seed % 17)
                   .arg(line)
                   .arg(line * 13 + seed % 7)
                   .arg(line * 3 + 1);
    return out;
}

//! A feed of about `rows` rows: per turn a user bubble, thinking, Markdown with code and a
//! table, a tool call with its output, a short answer and a result.
std::unique_ptr<SessionFeed> mixedFeed(int rows)
{
    QJsonArray events;
    qint64 seq = 0;
    // Numbers the events from 1 without gaps, and derives the timestamp from the number so that
    // both rise together.
    auto add = [&](const char* type, QJsonObject payload) {
        events.append(QJsonObject{{u"seq"_s, ++seq},
                                  {u"type"_s, QLatin1StringView(type)},
                                  {u"payload"_s, payload},
                                  {u"ts"_s, 1765000000000.0 + double(seq) * 731.5}});
    };
    // A turn adds seven events but counts as six rows, since the tool's result belongs to its
    // call: 3,000 rows take 500 turns and 3,500 events.
    for (int turn = 0; turn * 6 < rows; ++turn) {
        add("user", {{u"text"_s, u"Почини падающий тест %1 и прогони сборку ещё раз, пожалуйста."_s.arg(turn)}});
        add("thinking", {{u"text"_s, u"Нужно посмотреть, где создаётся клиент.\nПотом проверить время жизни ответа."_s}});
        add("text", {{u"text"_s, markdown(turn)}});
        // The call and its result carry the same id, which ties the output to its call; it must
        // differ from turn to turn.
        const QString id = u"toolu_%1"_s.arg(turn);
        add("tool_use", {{u"toolUseId"_s, id},
                         {u"name"_s, u"Bash"_s},
                         {u"input"_s, QJsonObject{{u"command"_s, u"cmake --build build -j8 && ctest"_s}}},
                         {u"display"_s, QJsonObject{{u"kind"_s, u"bash"_s}, {u"title"_s, u"Bash"_s},
                                                    {u"subtitle"_s, u"Собрать и прогнать тесты"_s}}}});
        add("tool_result", {{u"toolUseId"_s, id}, {u"content"_s, output(turn, 20)}, {u"isError"_s, false}});
        add("text", {{u"text"_s, u"Готово: тесты проходят."_s}});
        add("result", {{u"text"_s, u"Готово"_s}, {u"costUsd"_s, 0.0421}, {u"durationMs"_s, 18250},
                       {u"tokens"_s, QJsonObject{{u"total"_s, 17056}}}});
    }
    // The events go through JSON text and the page decoder, so the feed is built from decoded
    // events as a loaded history would be.
    const QByteArray page = QJsonDocument(QJsonObject{{u"events"_s, events}, {u"lastSeq"_s, seq},
                                                      {u"state"_s, u"idle"_s}})
                                .toJson(QJsonDocument::Compact);
    auto feed = std::make_unique<SessionFeed>();
    for (const zuvex::RelayEvent& event : zuvex::json::decodeBytes<zuvex::RelayAPI::EventPage>(page).events)
        feed->apply(event);
    return feed;
}

// Built on first use and kept for the whole run. Cases that use it must not change it, or the rows
// recorded by viewports() would no longer match.
SessionFeed& sharedFeed()
{
    static std::unique_ptr<SessionFeed> feed = mixedFeed(kRows);
    return *feed;
}

// A feed view with its model and an image to paint into. Once the constructor returns, the view
// has been shown and rendered once; the feed is borrowed and must outlive it.
struct Shown
{
    explicit Shown(SessionFeed& feed, int width = 900) : model(&feed)
    {
        model.setLook(FeedLook::of(QApplication::palette(), u"#C9F24D"_s));
        view.setModel(&model);
        view.resize(width, kHeight);
        view.show();
        render();
    }
    void render()
    {
        // The image is made anew only when the viewport's size changes, so repeated renders of one
        // size do not pay for an allocation.
        if (image.size() != view.viewport()->size())
            image = QImage(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        // Painting straight into the image makes the work happen inside the call, without waiting
        // for the event loop to deliver a paint event.
        view.viewport()->render(&image);
    }

    // The model is declared before the view that points to it, so the view is destroyed first.
    SessionFeedModel model;
    FeedView view;
    QImage image;
};

//! Lays out and paints the rows of [first, last] with new painters, as a view that laid out
//! only what it shows would.
void layOutOnly(SessionFeedModel& model, std::pair<qsizetype, qsizetype> rows, qreal width, QImage& image)
{
    QPainter painter(&image);
    zuvex::FeedPaintState state;
    // The whole screen counts as exposed, so a row's painter has no reason to leave out a part of
    // it.
    state.exposed = QRectF(0, 0, width, kHeight);
    qreal y = 0;
    for (qsizetype row = rows.first; row <= rows.second; ++row) {
        // The painter lives for one pass of the loop, so no layout is kept from one row or one
        // iteration to the next.
        std::unique_ptr<FeedRowPainter> rowPainter = model.painter(row, 0);
        const qreal height = rowPainter->layout(width);
        painter.save();
        // Rows start 20 pixels from the left, which is why the callers pass a width 40 less than
        // the image: 860 for 900 and 660 for 700.
        painter.translate(20, y);
        rowPainter->paint(painter, state);
        painter.restore();
        y += height + 12;
    }
}

// The rows each measured case shows, found once with a real view.
struct Viewports
{
    // Each pair holds the first and last row, both included, as layOutOnly walks them.
    std::pair<qsizetype, qsizetype> shown;
    std::pair<qsizetype, qsizetype> resized;
    QList<std::pair<qsizetype, qsizetype>> scrolled;
};

constexpr int kScrollSteps = 20;

// Moves up by half a viewport, 400 pixels, at each step and renders before calling back, so that
// the callback sees the rows of the new position. Twenty steps cover at most 8,000 pixels, as the
// bar stops at its minimum.
void scrollSteps(Shown& s, const std::function<void()>& each)
{
    QScrollBar* bar = s.view.verticalScrollBar();
    for (int step = 0; step < kScrollSteps; ++step) {
        // The bar is read again at every step, so a position the view has corrected while
        // rendering is the start of the next move.
        bar->setValue(bar->value() - kHeight / 2);
        s.render();
        each();
    }
}

const Viewports& viewports()
{
    static const Viewports v = [] {
        Viewports out;
        Shown s(sharedFeed());
        out.shown = s.view.visibleRows();
        s.view.resize(700, kHeight);
        s.render();
        out.resized = s.view.visibleRows();
        // Back to the width BM_Scroll uses; rows recorded at 700 would wrap differently and give
        // the reference other work.
        s.view.resize(900, kHeight);
        s.render();
        scrollSteps(s, [&] { out.scrolled.append(s.view.visibleRows()); });
        return out;
    }();
    return v;
}

void BM_Show(benchmark::State& state)
{
    // Called for its side effect: the shared feed and the recorded rows are built here, before the
    // clock starts.
    viewports();
    for (auto _ : state) {
        Shown s(sharedFeed());
        benchmark::DoNotOptimize(s.image.bits());
        // Hiding the window is left out of the time; building the view and its first render are in
        // it.
        state.PauseTiming();
        s.view.hide();
        state.ResumeTiming();
    }
}

void BM_ShowReference(benchmark::State& state)
{
    SessionFeedModel model(&sharedFeed());
    model.setLook(FeedLook::of(QApplication::palette(), u"#C9F24D"_s));
    QImage image(900, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        layOutOnly(model, viewports().shown, 860, image);
}

void BM_Resize(benchmark::State& state)
{
    Shown s(sharedFeed());
    for (auto _ : state) {
        s.view.resize(700, kHeight);
        s.render();
        // Only the step from 900 to 700 is timed. The way back is rendered too, so that each
        // iteration starts from a view laid out at 900.
        state.PauseTiming();
        s.view.resize(900, kHeight);
        s.render();
        state.ResumeTiming();
    }
}

void BM_ResizeReference(benchmark::State& state)
{
    SessionFeedModel model(&sharedFeed());
    model.setLook(FeedLook::of(QApplication::palette(), u"#C9F24D"_s));
    QImage image(700, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        layOutOnly(model, viewports().resized, 660, image);
}

void BM_Scroll(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Scrolling moves the view and leaves rows laid out, so each iteration needs a new one.
        // Holding it by pointer lets it be destroyed while the clock stands.
        auto s = std::make_unique<Shown>(sharedFeed());
        state.ResumeTiming();
        scrollSteps(*s, [] {});
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}

void BM_ScrollReference(benchmark::State& state)
{
    SessionFeedModel model(&sharedFeed());
    model.setLook(FeedLook::of(QApplication::palette(), u"#C9F24D"_s));
    QImage image(900, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        for (const auto& rows : viewports().scrolled)
            layOutOnly(model, rows, 860, image);
}

QString deltaText(int i)
{
    // Every fortieth delta ends a paragraph, so one holds 39 words and the closing phrase: 0 to 38
    // are words, 39 closes, 40 opens the next. Word numbers wrap at 97, so delta 100 is word 3.
    return i % 40 == 39 ? u"конец абзаца.\n\n"_s : u"слово%1 "_s.arg(i % 97);
}

//! A view at the end of the 3,000-row feed while a new answer streams in.
struct Streaming
{
    // The feed is declared, and so built, before the view that reads it, and destroyed after it.
    Streaming() : feed(mixedFeed(kRows)), shown(std::make_unique<Shown>(*feed))
    {
        // The first delta opens the live row, and measureAll lays out the rows of the history, so
        // neither falls into the first measured delta.
        feed->appendTextDelta(u"Начинаю: "_s);
        shown->view.measureAll();
        QCoreApplication::processEvents();
    }
    //! A delta in a frame of its own: applied at once, as the next frame would, and painted.
    void delta(int i)
    {
        feed->appendTextDelta(deltaText(i));
        // Without this call several deltas could share one layout, and the time for one of them
        // would say little.
        shown->view.applyChanges();
        // Delivers the repaint of what changed.
        QCoreApplication::processEvents();
    }

    std::unique_ptr<SessionFeed> feed;
    std::unique_ptr<Shown> shown;
};

void BM_Delta(benchmark::State& state)
{
    Streaming s;
    // The index runs on across iterations, so the answer keeps growing and paragraph ends come up
    // at their usual rate.
    int i = 0;
    for (auto _ : state)
        s.delta(i++);
}

void BM_DeltaReference(benchmark::State& state)
{
    // One paragraph of about the length the streamed paragraphs reach, built and laid out.
    QString paragraph;
    // Deltas 0 to 38, which is a streamed paragraph just before its closing delta.
    for (int i = 0; i < 39; ++i)
        paragraph += deltaText(i);
    const FeedLook look = FeedLook::of(QApplication::palette(), u"#C9F24D"_s);
    const zuvex::RichText::Style style{14.5, false, look.primary, look.tokens};
    QImage image(900, 200, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Text, layout and painting are all made anew in each iteration, so nothing kept from the
        // last one makes the reference cheaper.
        zuvex::FeedRichText text(style);
        text.setMarkdown(paragraph, false);
        text.layout(843);
        QPainter painter(&image);
        text.document()->drawContents(&painter);
    }
}

void BM_DeltasFirst1000(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Streaming>();
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i)
            s->delta(i);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}

void BM_DeltasLast1000(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Streaming>();
        // These deltas are applied and painted untimed. As 19,000 is a multiple of 40, the timed
        // thousand starts at a paragraph's beginning and holds 25 paragraph ends, just like the
        // first thousand.
        for (int i = 0; i < 19000; ++i)
            s->delta(i);
        state.ResumeTiming();
        for (int i = 19000; i < 20000; ++i)
            s->delta(i);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}

// Gives the number, in kibibytes, from the line of that name, or -1 when the file does not open or
// has no such line.
long long statusKiB(const char* key)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon keeps a key from matching a longer name that starts with it.
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// User and system time of the whole process, all its threads included, so work moved off the GUI
// thread still counts.
double cpuSeconds()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// An answer streaming at 175 deltas a second into the 3,000-row view at its end, for 4 s of
// real time with the event loop running: the CPU it takes, and how often the row is laid out.
// Each delta wakes the loop once, at its own time, as a socket that brings one delta per message
// does; the whole application against a console of its own is measured by bench_app_streaming.
void measureStreaming()
{
    constexpr int perSecond = 175;
    constexpr int seconds = 4;
    Streaming s;
    QCoreApplication::processEvents();
    const qint64 layouts = s.shown->view.layoutCount();
    int sent = 0;
    QElapsedTimer wall;
    QTimer next;
    next.setSingleShot(true);
    next.setTimerType(Qt::PreciseTimer);
    QObject::connect(&next, &QTimer::timeout, [&] {
        // How many deltas should have gone out by now, the first one at time zero. At 10 ms it is
        // 1 + 1 = 2; after a late wake-up the loop below sends all that are overdue, so the rate
        // holds.
        const qint64 due = wall.nsecsElapsed() * perSecond / 1'000'000'000 + 1;
        while (sent < due)
            s.feed->appendTextDelta(deltaText(sent++));
        // The next delta's own due time, with the wait rounded up to whole milliseconds so that
        // the timer does not fire early. With two sent at 10 ms, the third is due at 11.43 ms and
        // the wait is 2 ms.
        const qint64 nextNs = qint64(sent) * 1'000'000'000 / perSecond;
        next.start(int(std::max<qint64>(0, (nextNs - wall.nsecsElapsed() + 999'999) / 1'000'000)));
    });
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    const double cpuBefore = cpuSeconds();
    // The clock must run before the timer first fires, as the handler reads it to find what is
    // due.
    wall.start();
    next.start(0);
    loop.exec();
    next.stop();
    const double cpu = cpuSeconds() - cpuBefore;
    const double elapsed = double(wall.elapsed()) / 1000;
    const double percent = 100 * cpu / elapsed;
    // The view decides here when to take in changes, so layouts per second set against the delta
    // rate show how far it merges them.
    std::printf("streaming %d deltas/s for %.1f s: %d deltas, %.1f layouts/s, %.2f %% of one core\n", perSecond,
                elapsed, sent, double(s.shown->view.layoutCount() - layouts) / elapsed, percent);
    // With 0.16 s of CPU over 4 s this is 4 % of a core, a ratio of 0.80. The verdict is only
    // printed and does not change the exit code.
    std::printf("ratio CPU while streaming / 5 %% of a core: %.2f (target <= 1.00) %s\n", percent / 5,
                percent <= 5 ? "ok" : "OVER TARGET");
}

// Resident memory is a property of the process, so it is measured once, before any timing.
void measureMemory()
{
    auto feed = mixedFeed(kRows);
    // Hands freed memory back to the system first; otherwise what was left from building the feed
    // would be counted in the resident size.
    malloc_trim(0);
    const long long feedOnly = statusKiB("VmRSS");
    const qsizetype rows = feed->rows().size();
    {
        Shown s(*feed);
        malloc_trim(0);
        const long long shown = statusKiB("VmRSS");
        // Lays out every row, not only those on screen, to show the view's share once a user has
        // been through the whole chat.
        s.view.measureAll();
        s.render();
        malloc_trim(0);
        const long long measured = statusKiB("VmRSS");
        // Scales a total to 1,000 rows by the feed's real row count: 6 MiB over 3,000 rows prints
        // as 2.00.
        const double perThousand = 1000.0 / double(rows);
        std::printf("rows: %lld; resident with the feed alone: %.1f MiB\n", (long long)rows, feedOnly / 1024.0);
        std::printf("view's own share, shown: %.2f MiB per 1,000 rows (%.1f MiB in all)\n",
                    (shown - feedOnly) / 1024.0 * perThousand, (shown - feedOnly) / 1024.0);
        std::printf("view's own share, every row measured: %.2f MiB per 1,000 rows (%.1f MiB in all, %lld rows laid out and kept)\n",
                    (measured - feedOnly) / 1024.0 * perThousand, (measured - feedOnly) / 1024.0,
                    (long long)s.view.cachedPainterCount());
    }
}

} // namespace

BENCHMARK(BM_Show)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delta)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeltaReference)->Unit(benchmark::kMicrosecond);
// A fixed count keeps the long untimed setup from being repeated many times. It also becomes part
// of the benchmark's name, so the ratio table in main must change with it.
BENCHMARK(BM_DeltasFirst1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeltasLast1000)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform when constructed; a platform set by
    // the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Runs before sharedFeed or any benchmark has allocated, so the baseline holds little besides
    // this function's own feed.
    measureMemory();
    measureStreaming();
    return zuvex::bench::runWithRatios(argc, argv,
                                       {{"show 3,000 rows / visible rows only", "BM_Show", "BM_ShowReference", 3.0},
                                        {"resize 900 -> 700 / visible rows only", "BM_Resize", "BM_ResizeReference", 3.0},
                                        {"scroll 20 steps / visible rows only", "BM_Scroll", "BM_ScrollReference", 3.0},
                                        {"streamed delta / one paragraph's layout", "BM_Delta", "BM_DeltaReference", 2.0},
                                        {"last 1,000 of 20,000 deltas / first 1,000", "BM_DeltasLast1000/iterations:2",
                                         "BM_DeltasFirst1000/iterations:3", 1.5}});
}
