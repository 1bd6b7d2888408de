#include "engine/common/engine_error.h"
#include "engine/process/captured_run.h"
#include "engine/process/contained_process_table.h"
#include "support/test_registry.h"

#include <QTest>
#include <thread>

using namespace korvel::engine;

namespace {
SpawnRequest shell(const std::string& script) {
    return {"/bin/sh", {"-c", script}, {}};
}

ContainedPoll pollUntilFinished(ContainedProcessTable& table, const std::string& id,
                                std::vector<ContainedLine>& lines, uint64_t& dropped) {
    for (int i = 0; i < 3000; ++i) {
        auto poll = table.poll(id, 256);
        dropped += poll.droppedLineCount;
        for (auto& l : poll.lines) {
            lines.push_back(std::move(l));
        }
        if (poll.finished) {
            return poll;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
}
} // namespace

class ContainedProcessTableTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boundedBufferCountsWhatItDrops() {
        ContainedProcessTable table(100);
        table.start("flood", shell("seq 1 1000; echo tail >&2; exit 4"));
        // Nothing is read until the child has ended.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::vector<ContainedLine> lines;
        uint64_t dropped = 0;
        const auto last = pollUntilFinished(table, "flood", lines, dropped);
        QVERIFY(last.finished);
        QCOMPARE(last.exitCode, std::optional<int32_t>(4));
        QCOMPARE(lines.size(), size_t(100));
        QCOMPARE(dropped, uint64_t(901));
        QCOMPARE(lines.front().text, std::string("1"));
        QVERIFY(table.cleanup("flood"));
        QVERIFY(!table.cleanup("flood"));
        QVERIFY_THROWS_EXCEPTION(EngineError, table.poll("flood", 1));
    }

    void spawnFailureAndDuplicateIds() {
        ContainedProcessTable table;
        try {
            table.start("missing", {"/nonexistent/tool", {}, {}});
            QFAIL("started a missing program");
        } catch (const EngineError& error) {
            const QString text = QString::fromStdString(error.description());
            QVERIFY2(text.startsWith("contained_process_spawn_failed") &&
                         text.contains("\n\nCaused by:\n    "
                                       "Failed to spawn contained "
                                       "process: SpawnFailed"),
                     qPrintable(text));
        }
        table.start("same", shell("sleep 5"));
        QVERIFY_THROWS_EXCEPTION(EngineError, table.start("same", shell("true")));
        QVERIFY(table.cancel("same"));
        std::vector<ContainedLine> lines;
        uint64_t dropped = 0;
        const auto last = pollUntilFinished(table, "same", lines, dropped);
        QVERIFY(last.finished);
        QCOMPARE(last.exitCode, std::nullopt);
        table.cleanup("same");
    }

    void capturedRunTimesOut() {
        const auto run = runCaptured(shell("echo started; sleep 30"), std::chrono::milliseconds(300));
        QVERIFY(run.timedOut);
        QCOMPARE(run.out, std::string("started\n"));
        const auto done =
            runCaptured({"/bin/sh", {"-c", "printf \"$K\"; exit 2"}, {{"K", "v"}}}, std::chrono::seconds(10));
        QCOMPARE(done.out, std::string("v"));
        QCOMPARE(done.exitCode, std::optional<int>(2));
    }
};

KORVEL_TEST_CLASS(ContainedProcessTableTest);
#include "tst_contained_process_table.moc"
