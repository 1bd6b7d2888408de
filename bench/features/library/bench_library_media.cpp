// A page of 200 of the library's media and its count over 100,000 items,
// with a case-folded search, against a real database file; and Folders
// offscreen over them: its first frame and a change of page.
#include "core/database/app_database.h"
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/library/data/library_media_queries.h"
#include "library_screen_fixture.h"
#include "support/quick_scene.h"
#include "support/task_wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <functional>
#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

// 100,000 media items, none in a collection, each with its download.
void fillLibrary(const std::shared_ptr<AppDatabase>& db)
{
    // The job returns 0 because the coroutine that runs it below is a Task<int> and needs some
    // value to hand back.
    auto fill = [](DatabaseSession& s) {
        // Title i takes entry i % 4, so items 1, 5, 9 and so on are the "Привет" ones: 25,000
        // titles that the lower-case text in searched() can find.
        static const QStringList scripts{QStringLiteral("Clip"), QStringLiteral("Привет"), QStringLiteral("Élan"),
                                         QStringLiteral("動画")};
        // One transaction holds all 300,000 inserts. Outside it SQLite would commit each statement
        // by itself, and filling the file would take far longer.
        inTransaction(s.connection(), [&] {
            for (int i = 0; i < 100'000; ++i) {
                const QString media = QStringLiteral("media_%1").arg(i);
                // ?2 is bound once and fills both times. Each item is one second newer than the
                // one before, so newest-first order has no ties and starts at media_99999, which
                // pageChange relies on.
                s.connection().execute(QStringLiteral("INSERT INTO media_items (id, created_at, updated_at) VALUES (?1, ?2, ?2)"),
                                       {media, 1'600'000'000 + i});
                s.connection().execute(
                    QStringLiteral("INSERT INTO physical_assets (id, media_item_id, path, filename, size_bytes,"
                                   " availability, created_at, updated_at) VALUES (?1, ?2, '/media', ?3, ?4, 'available', 0, 0)"),
                    {QStringLiteral("asset_%1").arg(i), media, QStringLiteral("file %1.mp4").arg(i), i});
                s.connection().execute(
                    QStringLiteral("INSERT INTO downloads (url, filename, save_path, status, title, media_item_id)"
                                   " VALUES ('u', ?1, '/media', 'completed', ?2, ?3)"),
                    {QStringLiteral("file %1.mp4").arg(i),
                     QStringLiteral("%1 number %2").arg(scripts[i % scripts.size()]).arg(i), media});
            }
        });
        // Runs after the inserts, so that the planner's statistics describe the full tables and
        // not empty ones.
        s.connection().execute(QStringLiteral("ANALYZE"));
        return 0;
    };
    // The database and the job are passed as parameters, not captured: a coroutine copies its
    // parameters into its own frame, while captures would stay in this temporary closure.
    test::waitTask([](std::shared_ptr<AppDatabase> on, decltype(fill) job) -> QCoro::Task<int> {
        co_return co_await on->run(std::move(job));
    }(db, fill));
}

// The order of the members matters: the database path needs the folder to exist, and destruction
// in reverse lets go of the database before the folder is removed.
struct Library {
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(QDir(dir.path()).filePath(QStringLiteral("bench.db")));

    Library() { fillLibrary(db); }
};

// Folders over the same 100,000 items, offscreen.
struct Explorer {
    test::ScreenFixture f;
    Explorer() { fillLibrary(f.db); }
};

// Filled on the first call, which the callers make before their timed loops. The same fixture
// serves every screen benchmark, so each goes back to page 0 before it opens its screen.
Explorer& explorer()
{
    // Never destroyed: closing its database needs the event loop, which
    // has ended by the time statics go.
    static Explorer* e = new Explorer;
    return *e;
}

// screenState is a required property, so the scene can be created only when makeView is given it
// as an initial property.
const QByteArray kFoldersScene = R"(
import QtQuick
import Korvel.Library
import Korvel.Theme
Rectangle {
    required property LibraryScreenState screenState
    color: Theme.roles.background
    Component.onCompleted: Theme.animationsDisabled = true
    LibraryScreen {
        anchors.fill: parent
        state: parent.screenState
    }
}
)";

// Runs the loop until `ready` holds and the window has drawn a frame after it.
bool drawnOnce(QQuickView& view, const std::function<bool()>& ready)
{
    bool drawn = false;
    const QMetaObject::Connection connection = QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { drawn = true; });
    // One timer covers both loops below, so the wait for the data and the wait for the frame share
    // a single limit of 10 seconds.
    QElapsedTimer waiting;
    waiting.start();
    // processEvents returns once no event is pending, so this polls without sleeping and adds no
    // fixed wait to the measured time.
    while (!ready() && waiting.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Frames swapped while the data was still loading must not count, so the flag is cleared only
    // now. update() then asks for a frame even if nothing in the scene has changed; without it the
    // loop below could run to the limit.
    drawn = false;
    view.update();
    while (!drawn && waiting.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The lambda refers to the local `drawn`, while the view lives on and keeps swapping frames,
    // so the connection has to end before this function returns.
    QObject::disconnect(connection);
    // Events handled while waiting for the frame can change the data again, so the condition is
    // checked once more. Running out of time gives false.
    return drawn && ready();
}

// From opening Folders to the frame that shows the first page of 200.
void firstFrame(benchmark::State& state)
{
    Explorer& e = explorer();
    for (auto _ : state) {
        e.f.explorer->setPage(0);
        LibraryScreenState& screen = e.f.open();
        auto view = test::makeView(kFoldersScene, {{QStringLiteral("screenState"), QVariant::fromValue<QObject*>(&screen)}},
                                   QSize(1280, 800));
        // A full page is 200 items, so a list that is still empty does not pass as shown.
        if (!view || !drawnOnce(*view, [&] { return screen.items()->items().size() == 200; })) {
            state.SkipWithError("Folders never showed its first page");
            return;
        }
        // Taking the screen down is not part of opening it, so it is left out of the time. The
        // view goes first because its scene holds a plain pointer to the screen state.
        state.PauseTiming();
        view.reset();
        e.f.screen.reset();
        state.ResumeTiming();
    }
}

// From the next-page press to the frame that shows that page.
void pageChange(benchmark::State& state)
{
    Explorer& e = explorer();
    e.f.explorer->setPage(0);
    LibraryScreenState& screen = e.f.open();
    auto view = test::makeView(kFoldersScene, {{QStringLiteral("screenState"), QVariant::fromValue<QObject*>(&screen)}},
                               QSize(1280, 800));
    // The first page is loaded and drawn before the timed loop, so only changes of page are
    // measured.
    if (!view || !drawnOnce(*view, [&] { return screen.items()->items().size() == 200; })) {
        state.SkipWithError("Folders never showed its first page");
        return;
    }
    int page = 0;
    for (auto _ : state) {
        // The page alternates 1, 0, 1, 0, so half of the iterations measure the way back to the
        // first page.
        page = page == 0 ? 1 : 0;
        // With the newest item first, page 0 starts at media_99999 and page 1 at media_99799
        // (99,999 - 200). Both pages hold 200 items, so the count alone would already be met by
        // the page being left; the first id tells them apart.
        const QString first = QStringLiteral("media_%1").arg(99'999 - page * 200);
        e.f.explorer->setPage(page);
        if (!drawnOnce(*view, [&] { return screen.items()->items().size() == 200 && screen.items()->items().first().id == first; })) {
            state.SkipWithError("the next page never showed");
            return;
        }
    }
    view.reset();
    e.f.screen.reset();
}

Library& library()
{
    static Library l;
    return l;
}

// The search text is lower case while the stored titles begin with a capital. SQLite's built-in
// LIKE folds only ASCII letters, so these Cyrillic titles need folding beyond that.
LibraryMediaQuery searched(LibrarySort sort)
{
    return LibraryMediaViews::allFiles(LibraryMediaFilter::all, 0, QStringLiteral("привет"), sort);
}

// The database is fetched before the loop, so a first call that fills it is not timed. Each
// iteration covers the whole trip: handing the job to the database, the query, and the wait for
// its result.
void page(benchmark::State& state, LibraryMediaQuery query)
{
    Library& l = library();
    for (auto _ : state) {
        auto job = [query](DatabaseSession& s) { return LibraryMediaSql::media(s, query); };
        benchmark::DoNotOptimize(test::waitTask([](std::shared_ptr<AppDatabase> on, decltype(job) j) -> QCoro::Task<QList<LibraryMediaItem>> {
            co_return co_await on->run(std::move(j));
        }(l.db, job)));
    }
}

void count(benchmark::State& state, LibraryMediaQuery query)
{
    Library& l = library();
    for (auto _ : state) {
        auto job = [query](DatabaseSession& s) { return LibraryMediaSql::mediaCount(s, query); };
        benchmark::DoNotOptimize(test::waitTask([](std::shared_ptr<AppDatabase> on, decltype(job) j) -> QCoro::Task<qint64> {
            co_return co_await on->run(std::move(j));
        }(l.db, job)));
    }
}

// Scrolls the page of 200 from top to bottom 40 pixels a frame, as a table
// or a grid; the slowest frame is the counter "worst_ms".
void scrollPage(benchmark::State& state, bool grid)
{
    Explorer& e = explorer();
    e.f.explorer->setPage(0);
    LibraryScreenState& screen = e.f.open();
    // Set before the view is made, so the scene is built in the wanted layout from the start.
    screen.setGridView(grid);
    auto view = test::makeView(kFoldersScene, {{QStringLiteral("screenState"), QVariant::fromValue<QObject*>(&screen)}},
                               QSize(1280, 800));
    if (!view || !drawnOnce(*view, [&] { return screen.items()->items().size() == 200; })) {
        state.SkipWithError("Folders never showed its first page");
        return;
    }
    QQuickItem* content =
        test::findItem(view->rootObject(), grid ? QStringLiteral("library-content-grid") : QStringLiteral("library-content"));
    if (!content) {
        state.SkipWithError("no content to scroll");
        return;
    }
    const auto at = [content] { return content->property("contentY").toDouble(); };
    // Worked out anew at each call, because an item view may revise its content height as it
    // creates rows during the scroll.
    const auto end = [content] { return content->property("contentHeight").toDouble() - content->height(); };
    double worst = 0;
    for (auto _ : state) {
        content->setProperty("contentY", 0.0);
        // The condition is already true, so this only waits for a new frame. The jump back to the
        // top is thus drawn before the steps that count towards the worst frame.
        drawnOnce(*view, [] { return true; });
        while (at() < end()) {
            QElapsedTimer frame;
            frame.start();
            // The last step is cut to land exactly on the end: with an end of 100 the positions
            // are 40, 80 and 100. Content shorter than the view gives a negative end, and the loop
            // does not run.
            content->setProperty("contentY", std::min(at() + 40, end()));
            drawnOnce(*view, [] { return true; });
            // Kept over all iterations, so the counter reports the slowest single frame of the
            // whole run, in milliseconds.
            worst = std::max(worst, frame.nsecsElapsed() / 1e6);
        }
    }
    state.counters["worst_ms"] = worst;
    view.reset();
    e.f.screen.reset();
}

} // namespace

BENCHMARK_CAPTURE(scrollPage, table, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(scrollPage, grid, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(page, search_newest, searched(LibrarySort::modifiedNewest))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page, search_name, searched(LibrarySort::nameAscending))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page, all_newest, LibraryMediaViews::allFiles(LibraryMediaFilter::all, 0, {}, LibrarySort::modifiedNewest))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count, search, searched(LibrarySort::modifiedNewest))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count, all, LibraryMediaViews::allFiles(LibraryMediaFilter::all, 0, {}, LibrarySort::modifiedNewest))
    ->Unit(benchmark::kMillisecond);

BENCHMARK(firstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
// An even number of iterations gives ten changes in each direction.
BENCHMARK(pageChange)->Unit(benchmark::kMillisecond)->Iterations(20);
