#pragma once

#include "core/platform/clock.h"
#include "core/utils/process/process_helper.h"
#include "features/extraction/domain/extraction/gallery_dl_extractor.h"
#include "features/extraction/domain/extraction/gallery_download_engine.h"
#include "features/extraction/domain/extraction/instagram_profile_page.h"

#include <QHash>

#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

namespace korvel {

class GalleryAudioRecoveries;
class GalleryResolvedInfos;
struct GalleryTransferRegistry;
struct TikTokItemSelector;

// The application's one wrapper around the gallery-dl command line.
class GalleryDlDataSource final : public GalleryDlExtractor,
                                  public GalleryDownloadEngine,
                                  public std::enable_shared_from_this<GalleryDlDataSource> {
public:
    // Finds the installed gallery-dl; none while it is not installed.
    using BinaryPathLookup = std::function<QCoro::Task<std::optional<QString>>()>;
    using TikTokInfoRefresher = std::function<QCoro::Task<GalleryDlInfo>(QString url, std::optional<QString> proxyUrl)>;

    struct Options {
        BinaryPathLookup binaryPath;
        // A per-user 0700 folder for the proxy configuration files.
        QString privateFolder;
        TikTokInfoRefresher tiktokInfoRefresher;
        std::chrono::milliseconds extractionTimeLimit = std::chrono::seconds(60);
        std::chrono::milliseconds tiktokPhotoTimeLimit = std::chrono::seconds(20);
        std::chrono::milliseconds instagramProfileTimeLimit = std::chrono::seconds(60);
        // The age of remembered results; the system clock when absent.
        std::shared_ptr<Clock> clock;
        // Finds ffmpeg for audio extraction when a plan names none.
        BinaryPathLookup ffmpegPath;
    };

    explicit GalleryDlDataSource(Options options);

    QCoro::Task<> initialize();
    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<GalleryDlInfo> extractInfo(QString url, std::optional<QString> cookiesFile,
                                           std::optional<QString> cookiesFromBrowser, std::optional<QString> proxyUrl,
                                           std::shared_ptr<ProcessCancellation> cancellation) override;
    QCoro::Task<GalleryDlInfo> resolveTikTokInfo(QString url, std::optional<QString> proxyUrl) override;

    // Posts startIndex to endIndex (1-based, inclusive) of an Instagram
    // profile, listed by gallery-dl without downloading. Throws
    // std::invalid_argument for a bad range, GalleryDlException, TextFormatException
    // "invalid_proxy_url", or ProcessCancelledException once cancelled.
    QCoro::Task<InstagramProfilePage> extractInstagramProfilePage(QString url, std::optional<QString> cookiesFile,
                                                                  std::optional<QString> cookiesFromBrowser,
                                                                  int startIndex, int endIndex,
                                                                  std::optional<QString> proxyUrl,
                                                                  std::shared_ptr<ProcessCancellation> cancellation = {});

    // Keeps a result for 15 minutes under the URL and the result's own URL.
    void rememberResolvedInfo(const QString& url, const GalleryDlInfo& info, const std::optional<QString>& proxyUrl);

    // Carries out one gallery download plan: the items extraction resolved are
    // fetched directly, else gallery-dl runs into a private staging folder.
    // Progress and publications go to the sink; the answer is how it ended.
    // Unexpected failures are thrown.
    QCoro::Task<GalleryDlTerminalEvent> downloadWithProgress(GalleryDlDownloadRequest request,
                                                             GalleryDlEventSink sink) override;
    // Stops every transfer and the gallery-dl run of the plan.
    QCoro::Task<> cancelDownloadForPlan(QString outputFilename, std::optional<QString> range, QString url) override;

    static QString processKeyFor(const QString& url, const QString& outputFilename, const std::optional<QString>& range);
    // The staging folder's name inside the output folder.
    static QString cliStagingName(const QString& processKey);
    // gallery-dl's arguments of a download after the configuration file's pair.
    static QStringList downloadArguments(const GalleryDlDownloadRequest& request, const QString& stagingFolder);

    static ProcessEnvironment buildEnvironment(const std::optional<QString>& ffmpegPath);
    static QStringList cookieArguments(const std::optional<QString>& cookiesFile,
                                       const std::optional<QString>& cookiesFromBrowser);
    // The extraction arguments after the configuration file's pair.
    static QStringList extractionArguments(const QString& url, const QStringList& cookieArguments);

private:
    QCoro::Task<GalleryDlInfo> extractInfoImpl(QString url, std::optional<QString> cookiesFile,
                                               std::optional<QString> cookiesFromBrowser,
                                               std::optional<QString> proxyUrl,
                                               std::shared_ptr<ProcessCancellation> cancellation, int depth);

    QCoro::Task<GalleryDlTerminalEvent> singleItemRoute(GalleryDlDownloadRequest request, GalleryDlEventSink sink,
                                                        QString processKey, QString recoveryKey);
    QCoro::Task<GalleryDlTerminalEvent> batchRoute(GalleryDlDownloadRequest request, GalleryDlEventSink sink,
                                                   QList<int> selection, QString processKey);
    QCoro::Task<GalleryDlTerminalEvent> commandLineRoute(GalleryDlDownloadRequest request, std::optional<QString> lastError,
                                                         QString processKey, QString recoveryKey);
    QCoro::Task<std::optional<GalleryDlItem>> refreshResolvedItem(QString url, int index,
                                                                  std::optional<QString> cookiesFile,
                                                                  std::optional<QString> cookiesFromBrowser,
                                                                  std::optional<QString> proxyUrl);
    QCoro::Task<std::optional<GalleryDlItem>> refreshResolvedTikTokItem(QString url, TikTokItemSelector selector,
                                                                        std::optional<QString> proxyUrl);
    QCoro::Task<GalleryDlTerminalEvent> complete(GalleryDlDownloadRequest request, QStringList files, QString recoveryKey,
                                                 QStringList previouslyConverted);

    Options m_options;
    std::optional<QString> m_galleryDlPath;
    bool m_pathLookedUp = false;
    std::shared_ptr<GalleryResolvedInfos> m_resolved;
    std::shared_ptr<GalleryTransferRegistry> m_transfers;
    std::shared_ptr<GalleryAudioRecoveries> m_audioRecoveries;
    // Running gallery-dl downloads by process key.
    QHash<QString, std::shared_ptr<ProcessCancellation>> m_activeProcesses;
};

} // namespace korvel
