#pragma once

#include "core/providers/state_notifier.h"
#include "features/settings/data/settings_local_datasource.h"

#include <memory>
#include <qcorotask.h>

namespace korvel {

struct PlatformPreferencesState {
    PlatformPreferenceMap preferences;
    bool operator==(const PlatformPreferencesState& other) const { return this == &other; }
};

// What a download asks to remember for its site.
struct PlatformPreferenceRequest {
    VideoPlatform platform = VideoPlatform::unknown;
    QString qualityText;
    MediaType mediaType = MediaType::video;
    std::optional<QString> videoCodec;
    std::optional<QString> audioCodec;
    std::optional<QString> containerFormat;
    std::optional<QString> fpsPreference;
    std::optional<int> maxResolution;
    std::optional<bool> subtitlesEnabled;
    std::optional<QStringList> subtitlesLanguages;
    std::optional<QString> subtitlesFormat;
    std::optional<bool> sponsorBlockEnabled;
    std::optional<QString> sponsorBlockAction;
    std::optional<QStringList> sponsorBlockCategories;
    std::optional<bool> embedThumbnail;
    std::optional<bool> embedMetadata;
    std::optional<bool> embedChapters;
    std::optional<DownloadFileType> fileType;
    std::optional<DownloadQualityIntent> qualityIntent;
    std::optional<PortableQualityTarget> qualityTarget;
};

// The remembered format choice of every site.
class PlatformPreferencesNotifier final : public StateNotifier<PlatformPreferencesState> {
    Q_OBJECT
public:
    explicit PlatformPreferencesNotifier(std::shared_ptr<SettingsLocalDatasource> datasource,
                                         QObject* parent = nullptr);

    std::optional<PlatformQualityPreference> getPreference(VideoPlatform platform) const;
    // Never fails towards the caller; a technical stream is not remembered.
    QCoro::Task<> savePreference(PlatformPreferenceRequest request);

private:
    void load();

    std::shared_ptr<SettingsLocalDatasource> m_datasource;
};

} // namespace korvel
