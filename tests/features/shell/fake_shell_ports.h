#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/state_notifier.h"
#include "core/utils/process/latch.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/shell/presentation/app_scaffold_stores.h"
#include "features/shell/presentation/self_update_port.h"
#include "features/shell/presentation/shell_batch_selection.h"
#include "features/shell/presentation/shell_conversions.h"
#include "features/shell/presentation/shell_download_work.h"
#include "features/shell/presentation/shell_execution_runs.h"
#include "features/shell/presentation/shell_native_engine.h"
#include "features/shell/presentation/shell_notifications.h"
#include "features/shell/presentation/shell_process_end.h"
#include "features/shell/presentation/shell_ports.h"
#include "features/shell/presentation/shell_tray.h"
#include "features/shell/presentation/shell_video_surfaces.h"
#include "features/shell/presentation/shell_window.h"
#include "features/shell/presentation/update_pausable_work.h"
#include "features/shell/presentation/update_ready_surfaces.h"
#include "features/shell/wiring/shell_container_ports.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace korvel::test {

// A self-update whose answers the test sets; the last watcher's callback is
// kept so the test can announce a change.
struct FakeSelfUpdate final : SelfUpdatePort {
    bool authority = false;
    bool mandatory = false;
    QString version;
    QString checksum;
    int installs = 0;
    std::function<void()> changed;

    AppUpdateCheckOutcome outcome = AppUpdateCheckOutcome::upToDate;
    QCoro::Task<AppUpdateCheckOutcome> checkForUpdatesNow() override { co_return outcome; }
    bool hasInstallAuthority() const override { return authority; }
    bool offerMandatory() const override { return mandatory; }
    QString readyVersion() const override { return version; }
    QString readyChecksum() const override { return checksum; }
    void watchUpdateState(QObject*, std::function<void()> onChange) override { changed = std::move(onChange); }
    QCoro::Task<> installAndRestart() override
    {
        ++installs;
        co_return;
    }
};

// Surfaces that note what was asked of them: "tray <enabled> <visible>",
// "notify" and "dismiss".
struct FakeUpdateReadySurfaces final : UpdateReadySurfaces {
    QStringList steps;
    bool notificationShows = true;

    void setTrayReadyAction(bool enabled, bool visible) override
    {
        steps << QStringLiteral("tray %1 %2").arg(enabled).arg(visible);
    }
    QCoro::Task<bool> showReadyNotification() override
    {
        steps << QStringLiteral("notify");
        co_return notificationShows;
    }
    void dismissReadyNotification() override { steps << QStringLiteral("dismiss"); }
};

// Video surfaces that tell `note` of each call: "toggle pip", "end pip",
// "close pip" and "quiesce video"; the full players opened are kept.
struct FakeVideoSurfaces final : ShellVideoSurfaces {
    std::function<void(const QString&)> note = [](const QString&) {};
    QList<qint64> playersOpened;

    QCoro::Task<> togglePip() override { return noted(QStringLiteral("toggle pip")); }
    QCoro::Task<> endPipSession() override { return noted(QStringLiteral("end pip")); }
    QCoro::Task<> closePipForQuit() override { return noted(QStringLiteral("close pip")); }
    QCoro::Task<> quiesce() override { return noted(QStringLiteral("quiesce video")); }
    void openPlayerScreen(const DownloadEntity& download) override { playersOpened << download.id; }

private:
    QCoro::Task<> noted(QString step)
    {
        note(step);
        co_return;
    }
};

// A main window that tells `note` of each call: "show", "hide", "minimize"
// and "save window"; a save once moves settle counts in `soonSaves`.
struct FakeShellWindow final : ShellWindow {
    std::function<void(const QString&)> note = [](const QString&) {};
    int soonSaves = 0;

    QCoro::Task<> show() override { return noted(QStringLiteral("show")); }
    QCoro::Task<> hide() override { return noted(QStringLiteral("hide")); }
    QCoro::Task<> minimize() override { return noted(QStringLiteral("minimize")); }
    QCoro::Task<> saveState() override { return noted(QStringLiteral("save window")); }
    void saveStateSoon() override { ++soonSaves; }

private:
    QCoro::Task<> noted(QString step)
    {
        note(step);
        co_return;
    }
};

// A tray that tells `note` of each tooltip update ("tray <downloads> <other>")
// and lets the window hide when `canHide` says so.
struct FakeShellTray final : ShellTray {
    std::function<void(const QString&)> note = [](const QString&) {};
    bool canHide = false;

    QCoro::Task<> updateDownloadStatus(int activeDownloads, int otherWork) override
    {
        note(QStringLiteral("tray %1 %2").arg(activeDownloads).arg(otherWork));
        co_return;
    }
    QCoro::Task<bool> canHideWindow() override { co_return canHide; }
};

// A process end that only counts: the stamps it was given and the exits.
struct FakeProcessEnd : ShellProcessEnd {
    QStringList stamps;
    int exits = 0;

    QCoro::Task<> flushAnalytics() override { co_return; }
    QCoro::Task<> closeDatabase() override { co_return; }
    void stampSessionEnded(const QString& reason) override { stamps << reason; }
    void exitNow() override { ++exits; }
};

// The studio's output folder, held in memory.
struct MemoryStudioFolder final : StateNotifier<QString> {
    MemoryStudioFolder() : StateNotifier<QString>(QString()) {}
    void set(QString dir) { setState(std::move(dir)); }
};

// A conversion queue whose counts the test sets; the last watcher's callback
// is kept so the test can announce a change.
struct FakeConversions final : ShellConversions {
    int listed = 0;
    int stored = 0;
    std::function<void()> changed;
    std::shared_ptr<MemoryStudioFolder> studio = std::make_shared<MemoryStudioFolder>();

    int unfinished() const override { return listed; }
    QCoro::Task<int> readUnfinished() override { co_return stored; }
    void watch(QObject*, std::function<void()> onChange) override { changed = std::move(onChange); }
    StudioFolderPort studioFolder() override
    {
        return {.dir = [studio = studio] { return studio->state(); },
                .setDir = [studio = studio](QString dir) -> QCoro::Task<> {
                    studio->set(std::move(dir));
                    co_return;
                },
                .notifier = studio};
    }
};

// Notifications that tell `note` of each one: "notify <body>".
struct FakeNotifications final : ShellNotifications {
    std::function<void(const QString&)> note = [](const QString&) {};

    QCoro::Task<> notify(QString, QString body) override
    {
        note(QStringLiteral("notify ") + body);
        co_return;
    }
};

// A native engine with `active` downloads of its own that stops in time.
// Counts `active` downloads; with `failure` set the count fails, inside its
// task or, with `failsBeforeItsTask`, before it hands one out.
struct FakeNativeEngine final : ShellNativeEngine {
    int active = 0;
    int shutdowns = 0;
    std::exception_ptr failure;
    bool failsBeforeItsTask = false;

    QCoro::Task<int> activeDownloads() override
    {
        if (failure && failsBeforeItsTask)
            std::rethrow_exception(failure);
        return count();
    }
    QCoro::Task<int> count()
    {
        if (failure)
            std::rethrow_exception(failure);
        co_return active;
    }
    QCoro::Task<bool> shutdown() override
    {
        ++shutdowns;
        co_return true;
    }
};

// The downloads' due work: each start of the due downloads is counted and
// waits while `dueHold` is set; the stored running rows are the listed ones.
struct FakeDownloadWork final : ShellDownloadWork {
    explicit FakeDownloadWork(ProviderContainer& container)
        : m_container(container)
    {
    }

    int dueStarts = 0;
    std::shared_ptr<Latch> dueHold;
    std::optional<qint64> earliestAt;

    QCoro::Task<QList<DownloadEntity>> readLiveDownloads() override
    {
        co_return m_container.read(downloadsNotifierProvider).state().downloads.toList();
    }
    QCoro::Task<> startDueScheduledDownloads() override
    {
        ++dueStarts;
        if (const std::shared_ptr<Latch> hold = dueHold)
            co_await hold->wait();
    }
    std::optional<qint64> earliestScheduledDownloadAt() override { return earliestAt; }

private:
    ProviderContainer& m_container;
};

// Source execution runs, noted as "run <id>" and "resume".
struct FakeExecutionRuns final : ShellExecutionRuns {
    QStringList calls;

    void run(QString executionId) override { calls << QStringLiteral("run ") + executionId; }
    void resumeRecovered() override { calls << QStringLiteral("resume"); }
};

struct FakeBatchSelection final : ShellBatchSelection {
    int clears = 0;

    void clear() override { ++clears; }
};

// The ports of a shell under test: the given stand-ins, quiet ones for the
// rest, and the process's own pausable work over `container`.
inline ShellPorts testShellPorts(ProviderContainer& container,
                                 std::shared_ptr<FakeSelfUpdate> update = std::make_shared<FakeSelfUpdate>(),
                                 std::shared_ptr<FakeUpdateReadySurfaces> ready = std::make_shared<FakeUpdateReadySurfaces>(),
                                 std::shared_ptr<ShellVideoSurfaces> video = std::make_shared<FakeVideoSurfaces>(),
                                 std::shared_ptr<ShellWindow> window = std::make_shared<FakeShellWindow>(),
                                 std::shared_ptr<ShellProcessEnd> end = std::make_shared<FakeProcessEnd>(),
                                 std::shared_ptr<ShellConversions> conversions = std::make_shared<FakeConversions>(),
                                 std::shared_ptr<ShellTray> tray = std::make_shared<FakeShellTray>())
{
    return {std::move(update),
            std::move(ready),
            pausableWorkFromContainer(container),
            std::move(video),
            std::move(window),
            std::move(end),
            std::move(conversions),
            std::move(tray),
            std::make_shared<FakeNotifications>(),
            std::make_shared<FakeNativeEngine>(),
            std::make_shared<FakeDownloadWork>(container),
            std::make_shared<FakeExecutionRuns>(),
            std::make_shared<FakeBatchSelection>()};
}

// A shell over `container` that reads the container's values as the
// application's does.
inline std::unique_ptr<AppScaffoldState> makeTestShell(ProviderContainer& container, ShellPorts ports)
{
    return std::make_unique<AppScaffoldState>(container, std::make_unique<const AppScaffoldState::Stores>(container),
                                              std::move(ports));
}

} // namespace korvel::test
