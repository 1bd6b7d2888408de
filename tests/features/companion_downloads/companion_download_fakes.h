#pragma once

#include "core/errors/app_exception.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/download_runtime/domain/orchestration/download_starter.h"
#include "features/download_submission/domain/download_submitter.h"
#include "features/extraction/domain/usecases/extraction_service.h"
#include "features/settings/domain/settings_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace korvel::test {

using namespace Qt::Literals::StringLiterals;

// The settings held for a process whose active preset is `preset`.
inline std::shared_ptr<SettingsStore> settingsWithPreset(const FormatPresetExtended& preset) {
    auto settings = std::make_shared<SettingsStore>();
    settings->setActivePreset(ActivePresetState::automaticFor(preset));
    return settings;
}

// The settings, folders and library of a brand that saves where the user's
// downloads go; nothing else of the road is reached.
class FolderSubmitter final : public DownloadSubmitter {
public:
    QTemporaryDir home;
    SettingsState settings;

    bool isShutDown() const override { return false; }
    SettingsState currentSettings() const override { return settings; }
    QString baseFolder() const override { return home.path() + u"/Downloads"_s; }
    ProxyRouteSnapshot currentProxyRoute() const override { return {}; }
    TextLookup translations() const override {
        return [](const QString& key) { return key; };
    }
    std::shared_ptr<HomeLibraryServices> library() const override { return nullptr; }
    QCoro::Task<std::optional<VideoPreview>> preview(QString) override { co_return std::nullopt; }
    QCoro::Task<Result<BatchDownloadDecision>> startExtracted(ExtractedItemStart, ContinueTest) override {
        throw std::logic_error("not reached");
    }
    QCoro::Task<PlaylistMaterializationResult> startTikTokItem(MaterializedItem, std::optional<VideoPreview>,
                                                               ProxyRouteSnapshot, PlaylistMaterializationSession,
                                                               SettingsState) override {
        throw std::logic_error("not reached");
    }
};

// Starts every request as row 1, or refuses it.
class RecordingStarter final : public DownloadStarter {
public:
    QList<StartDownloadRequest> started;
    std::optional<AppException> refusal;
    QCoro::Task<Result<DownloadEntity>> start(StartDownloadRequest request) override {
        started << request;
        if (refusal)
            co_return Result<DownloadEntity>::failure(*refusal);
        co_return Result<DownloadEntity>::success(DownloadEntity{.id = 1, .url = request.videoInfo.url});
    }
};

// The page's subtitles as yt-dlp would list them; what the extraction was
// asked, and whether its cookie file was there while it ran.
class SubtitleExtraction final : public ExtractionService {
public:
    QStringList subtitles;
    QList<Quality> qualities;
    QList<ExtractionRequest> asked;
    bool cookieFileWasThere = false;

    QCoro::Task<Result<VideoInfo>> extract(ExtractionRequest request) override {
        cookieFileWasThere = request.cookiesFile && QFile::exists(*request.cookiesFile);
        // Kept without the lease, so the file goes when the run lets it go.
        request.cookiesFileLease.reset();
        asked << request;
        VideoInfo info;
        info.url = request.url;
        info.title = u"video"_s;
        info.availableQualities = qualities;
        for (const QString& language : std::as_const(subtitles))
            info.availableSubtitles << SubtitleTrackInfo{.lang = language};
        co_return Result<VideoInfo>::success(info);
    }
    std::optional<VideoInfo> cached(const QString&) const override { return std::nullopt; }
    void remember(QString, VideoInfo) override {}
};

} // namespace korvel::test
