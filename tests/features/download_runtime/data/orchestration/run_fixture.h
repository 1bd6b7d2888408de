#pragma once

#include "features/download_runtime/data/orchestration/start_download_use_case.h"
#include "features/download_runtime/domain/orchestration/kept_vp9_probe.h"
#include "features/download_runtime/domain/orchestration/served_cookie_browsers.h"
#include "features/download_runtime/domain/runtime/playlist_context_holder.h"
#include "../../run_port_fakes.h"
#include "recording_repository.h"

#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace korvel {
class AppDatabase;
class DownloadProgressRegistry;
class ProcessWorkAdmissionGate;
class DownloadRepositoryImpl;
} // namespace korvel

namespace korvel::test {

// The browsers a test says served the extractions of URLs.
class FixedServedCookieBrowsers final : public ServedCookieBrowsers {
public:
    QHash<QString, QString> browsers;

    std::optional<QString> browserFor(const QString& url) const override {
        const auto found = browsers.constFind(url);
        return found == browsers.cend() ? std::nullopt : std::optional<QString>(*found);
    }
};

// The device's answer a test sets, counting the questions.
class FixedKeptVp9 final : public KeptVp9Probe {
public:
    bool keeps = false;
    int asked = 0;

    QCoro::Task<bool> keepsVp9() override {
        ++asked;
        co_return keeps;
    }
};

// The download store on a real database file, a save folder, and the
// collaborators of a start around the given engine.
struct RunFixture {
    QTemporaryDir dir;
    QString saveFolder;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<DownloadRepositoryImpl> store;
    // The group notes that batch and execution starts leave for the rows the store creates.
    std::shared_ptr<PlaylistContextHolder> playlistContext = std::make_shared<PlaylistContextHolder>();
    std::shared_ptr<RecordingRepository> repository;
    std::shared_ptr<DownloadProgressRegistry> registry;
    std::shared_ptr<ProcessWorkAdmissionGate> gate;
    std::shared_ptr<YtDlpRunEngine> engine;
    // The user's settings a start reads: three slots, no arguments, no proxy,
    // Wi-Fi-only mode off, on Wi-Fi.
    std::shared_ptr<FixedRunSettings> settings = fixedRunSettings(3);
    std::shared_ptr<bool> wifiOnlyMode = std::make_shared<bool>(false);
    std::shared_ptr<bool> onWifi = std::make_shared<bool>(true);
    // Runs may outlive a test's fixture, so what they write to is shared.
    std::shared_ptr<QStringList> logLines = std::make_shared<QStringList>();
    // What the failure reports received: the code names and the metadata.
    std::shared_ptr<QStringList> reportedCodes = std::make_shared<QStringList>();
    std::shared_ptr<QList<QVariantMap>> reportedMetadata = std::make_shared<QList<QVariantMap>>();
    // What the runs told the source executions of their live streams.
    std::shared_ptr<RecordedLiveStarts> liveStarts = std::make_shared<RecordedLiveStarts>();
    // No extraction served a URL and the device keeps no VP9 until a test says otherwise.
    std::shared_ptr<FixedServedCookieBrowsers> cookieBrowsers = std::make_shared<FixedServedCookieBrowsers>();
    std::shared_ptr<FixedKeptVp9> keptVp9 = std::make_shared<FixedKeptVp9>();

    // With `existing`, the store works on that database (a restarted app) instead of a new one.
    RunFixture(std::shared_ptr<YtDlpRunEngine> runEngine, std::shared_ptr<const Clock> clock,
               std::shared_ptr<TimerSource> timers, std::shared_ptr<AppDatabase> existing = {});
    ~RunFixture();

    YtDlpRunServices services;
    StartDownloadUseCase::Dependencies dependencies() const;
    std::shared_ptr<StartDownloadUseCase> useCase() const;
    DownloadEntity row(qint64 id) const;
    // A row as a start would create it, already downloading.
    // `seconds`: the length the row was extracted with.
    DownloadEntity downloadingRow(const QString& url, const QString& filename,
                                  std::optional<qint64> seconds = std::nullopt) const;
};

// A start of a clip at `url` titled "Title" with the quality label "720p".
StartDownloadRequest clipRequest(const QString& url, const QString& saveFolder);

} // namespace korvel::test
