/*
 * Declares the gallery-dl implementation of GalleryDlExtractor, which yields a GalleryDlInfo for a
 * URL. What it needs from outside, namely the binary lookup, the private folder and the TikTok
 * refresher, arrives in Options together with the time limits. Static helpers build the process
 * environment and the command line from plain values, and the lookup's outcome is kept in members
 * between calls.
 */
#pragma once

#include "core/utils/process/process_helper.h"
#include "features/downloads/domain/extraction/gallery_dl_extractor.h"

#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

namespace korvel {

// The application's one wrapper around the gallery-dl command line.
class GalleryDlDataSource final : public GalleryDlExtractor,
                                  public std::enable_shared_from_this<GalleryDlDataSource> {
public:
    // Finds the installed gallery-dl; none while it is not installed.
    using BinaryPathLookup = std::function<QCoro::Task<std::optional<QString>>()>;
    using TikTokInfoRefresher = std::function<QCoro::Task<GalleryDlInfo>(QString url, std::optional<QString> proxyUrl)>;

    struct Options {
        BinaryPathLookup binaryPath;
        // A per-user 0700 folder for the proxy configuration files.
        QString privateFolder;
        // Takes only a URL and a proxy, the same inputs as resolveTikTokInfo, and yields the same
        // GalleryDlInfo.
        TikTokInfoRefresher tiktokInfoRefresher;
        // Whole seconds convert to milliseconds without loss: 60 s is held as 60000 ms, and the
        // photo limit below as 20000 ms.
        std::chrono::milliseconds extractionTimeLimit = std::chrono::seconds(60);
        std::chrono::milliseconds tiktokPhotoTimeLimit = std::chrono::seconds(20);
    };

    explicit GalleryDlDataSource(Options options);

    QCoro::Task<> initialize();
    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<GalleryDlInfo> extractInfo(QString url, std::optional<QString> cookiesFile,
                                           std::optional<QString> cookiesFromBrowser, std::optional<QString> proxyUrl,
                                           std::shared_ptr<ProcessCancellation> cancellation) override;
    // Unlike extractInfo it takes no cookies and no cancellation, so a caller has no token with
    // which to stop it.
    QCoro::Task<GalleryDlInfo> resolveTikTokInfo(QString url, std::optional<QString> proxyUrl) override;

    static ProcessEnvironment buildEnvironment(const std::optional<QString>& ffmpegPath);
    // The list made here is the second argument of extractionArguments, which keeps the choice of
    // cookies apart from the rest of the command line.
    static QStringList cookieArguments(const std::optional<QString>& cookiesFile,
                                       const std::optional<QString>& cookiesFromBrowser);
    // The extraction arguments after the configuration file's pair.
    static QStringList extractionArguments(const QString& url, const QStringList& cookieArguments);

private:
    // Takes what extractInfo takes plus a depth, which stays out of the public interface.
    QCoro::Task<GalleryDlInfo> extractInfoImpl(QString url, std::optional<QString> cookiesFile,
                                               std::optional<QString> cookiesFromBrowser,
                                               std::optional<QString> proxyUrl,
                                               std::shared_ptr<ProcessCancellation> cancellation, int depth);

    Options m_options;
    std::optional<QString> m_galleryDlPath;
    // Kept apart from the path because an empty path alone cannot tell "not looked up yet" from
    // "looked up and not installed".
    bool m_pathLookedUp = false;
};

} // namespace korvel
