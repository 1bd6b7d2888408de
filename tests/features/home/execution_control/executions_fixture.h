#pragma once

#include "../../download_list/snack_bar_feedback.h"
#include "../../downloads/presentation/notifier_fixture.h"
#include "../../executions/playlist_store/execution_tables_fixture.h"
#include "core/ui/app_snack_bar.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/home/presentation/execution_control/home_execution_control.h"
#include "features/url_intake/domain/pending_hero_choices.h"
#include "features/executions/data/source_store/source_execution_repository.h"
#include "support/english_translations.h"

#include <QObject>
#include <QStringList>

namespace korvel::test {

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
    QObject screen;
    QPointer<QObject> shown{&screen};
    // What the runner and the choice sheet were asked, in order.
    QStringList runs;
    QStringList choices;
    QStringList logLines;

    ExecutionsFixture()
    {
        tables.open();
        sources = std::make_shared<SourceExecutionRepository>(tables.db);
        downloads.create();
        downloads.settle();
        notifier = std::shared_ptr<DownloadsNotifier>(downloads.notifier.get(), [](DownloadsNotifier*) {});
        snackBar = std::make_shared<AppSnackBar>(downloads.clock, downloads.timers);
    }
    ~ExecutionsFixture()
    {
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
        deps.runPlaylistExecution = [this](const QString& id) { runs << id; };
        deps.chooseHeroDownloadOptions = [this](QString id) -> QCoro::Task<> {
            choices << id;
            co_return;
        };
        deps.shownView = [this] { return shown; };
        deps.log = [this](LogLevel, const QString& line) { logLines << line; };
        return deps;
    }
    std::shared_ptr<HomeExecutionControl> control() { return std::make_shared<HomeExecutionControl>(controlDeps()); }

    // A download of the item, in both tables.
    qint64 addDownload(const QString& videoId, DownloadStatus status, const QString& executionId = QStringLiteral("e1"))
    {
        const qint64 id = tables.download(toString(status));
        downloads.store->rows << makeRow(id, status);
        downloads.store->emitRows();
        downloads.settle();
        tables.link(videoId, {id}, executionId);
        return id;
    }
    QString statusName(qint64 id) { return toString(downloads.statusOf(id)); }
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
