/*
 * Gives tests of the home execution control a real execution database, a downloads state and one
 * recording object that fills six of the control's ports. The constructor opens the tables before
 * the source repository takes their database, and creates the downloads state before the snack bar
 * borrows its clock and timers. controlDeps() hands these same objects to a control, so a test
 * acts through the control and reads the outcome from the tables, the download rows, the snack bar
 * or the recorder. addDownload() keeps the two stores in step under one id.
 */
#pragma once

#include "../../download_list/snack_bar_feedback.h"
#include "../../downloads/presentation/notifier_fixture.h"
#include "../../executions/playlist_store/execution_tables_fixture.h"
#include "core/ui/app_snack_bar.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/executions/data/source_store/source_execution_repository.h"
#include "features/executions/domain/execution_notifications.h"
#include "features/executions/domain/playlist_execution_starter.h"
#include "features/home/presentation/execution_control/deletion_history_refresh.h"
#include "features/home/presentation/execution_control/execution_destination_dialog.h"
#include "features/home/presentation/execution_control/hero_format_choice.h"
#include "features/home/presentation/execution_control/home_execution_control.h"
#include "features/home/presentation/execution_control/home_shown_view.h"
#include "features/download_submission/domain/pending_hero_choices.h"
#include "support/english_translations.h"

#include <QObject>
#include <QStringList>

namespace korvel::test {

// What the execution control is handed beside the stores, noting what it
// was asked: the runs and format choices in order, the notifications
// published, the history refreshes and the destinations offered (the
// dialog answers `destination`, none by default).
struct FakeExecutionPorts final : PlaylistExecutionStarter, HeroFormatChoice, ExecutionNotifications,
                                  HomeShownView, ExecutionDestinationDialog, DeletionHistoryRefresh {
    QObject screen;
    // Points at `screen`, which is declared first so that it exists by now. shownView() hands this
    // out, and a QPointer turns null by itself once its object is destroyed.
    QPointer<QObject> shown{&screen};
    QStringList runs;
    QStringList choices;
    int published = 0;
    int refreshes = 0;
    std::optional<LibraryDestinationChoice> destination;
    // One entry for each time the dialog was opened. An entry of nullopt means it opened without
    // an initial value, which differs from an empty list, where it never opened.
    QList<std::optional<QString>> offered;

    void startPlaylistExecution(const QString& executionId) override { runs << executionId; }
    QCoro::Task<> chooseHeroDownloadOptions(QString executionId) override
    {
        choices << executionId;
        co_return;
    }
    QCoro::Task<void> publishPending() override
    {
        ++published;
        co_return;
    }
    QPointer<QObject> shownView() const override { return shown; }
    QCoro::Task<std::optional<LibraryDestinationChoice>> chooseLibraryDestination(QPointer<QObject>,
                                                                                  std::optional<QString> initial) override
    {
        offered << initial;
        co_return destination;
    }
    QCoro::Task<> refreshAfterDeletion() override
    {
        ++refreshes;
        co_return;
    }
};

// An execution database file beside the downloads state on a fake table,
// on virtual time. A download added here is a row of both, under one id,
// so the store's checks of live downloads and the state's commands agree.
struct ExecutionsFixture {
    EnglishTranslations english;
    ExecutionTablesFixture tables;
    NotifierFixture downloads;
    std::shared_ptr<DownloadsNotifier> notifier;
    std::shared_ptr<SourceExecutionRepository> sources;
    std::shared_ptr<PendingHeroChoices> heroChoices = std::make_shared<PendingHeroChoices>();
    std::shared_ptr<AppSnackBar> snackBar;
    std::shared_ptr<FakeExecutionPorts> ports = std::make_shared<FakeExecutionPorts>();
    // Filled by the log callback that controlDeps() installs. That callback captures `this`, so a
    // control must not log after its fixture is gone.
    QStringList logLines;

    ExecutionsFixture()
    {
        tables.open();
        sources = std::make_shared<SourceExecutionRepository>(tables.db);
        downloads.create();
        downloads.settle();
        // The downloads fixture already owns the notifier, while the control wants a shared_ptr.
        // The empty deleter makes this a borrowed pointer: an ordinary one would delete the
        // notifier a second time.
        notifier = std::shared_ptr<DownloadsNotifier>(downloads.notifier.get(), [](DownloadsNotifier*) {});
        snackBar = std::make_shared<AppSnackBar>(downloads.clock, downloads.timers);
    }
    ~ExecutionsFixture()
    {
        // This runs while every member still exists. Members go after the body in reverse order of
        // declaration, so the fixture's hold on the snack bar ends before the downloads state that
        // lent it clock and timers.
        downloads.notifier->dispose();
        tables.close();
    }

    HomeExecutionControl::Deps controlDeps()
    {
        HomeExecutionControl::Deps deps{.feedback = feedbackOn(snackBar.get())};
        deps.executions = tables.repo;
        deps.sources = sources;
        deps.downloads = notifier;
        deps.heroChoices = heroChoices;
        // From here on the same recorder is converted to six different interfaces. The pointers
        // share one object, so calls made through separate ports land in one set of lists and
        // counters.
        deps.runner = ports;
        deps.formatChoice = ports;
        deps.notifications = ports;
        deps.view = ports;
        deps.destinationDialog = ports;
        deps.history = ports;
        deps.log = [this](LogLevel, const QString& line) { logLines << line; };
        return deps;
    }
    // Each call builds a new control over the same stores. In `waitTask(f.control()->...)` the
    // temporary pointer lives to the end of the full expression, so the control outlasts the wait.
    std::shared_ptr<HomeExecutionControl> control() { return std::make_shared<HomeExecutionControl>(controlDeps()); }

    // A download of the item, in both tables.
    qint64 addDownload(const QString& videoId, DownloadStatus status, const QString& executionId = QStringLiteral("e1"))
    {
        // The table hands out the id, and the fake store's row must carry the same one, so this
        // comes first. The item is linked last, when the id is known on both sides.
        const qint64 id = tables.download(toString(status));
        downloads.store->rows << makeRow(id, status);
        downloads.store->emitRows();
        downloads.settle();
        tables.link(videoId, {id}, executionId);
        return id;
    }
    QString statusName(qint64 id) { return toString(downloads.statusOf(id)); }
    // Empty when nothing is showing, so comparing with QString() checks that no toast came up.
    // toastKind() makes no such check and is meant to be read while a toast shows.
    QString toast() const { return snackBar->showing() ? snackBar->current().message : QString(); }
    int toastKind() const { return snackBar->current().kind; }
    QString intent(const QString& id = QStringLiteral("e1")) { return tables.sessionColumn(QStringLiteral("control_intent"), id); }
    QString state(const QString& id = QStringLiteral("e1")) { return tables.sessionColumn(QStringLiteral("state"), id); }
    QString organization(const QString& id = QStringLiteral("e1"))
    {
        return tables.sessionColumn(QStringLiteral("organization_state"), id);
    }
};

} // namespace korvel::test
