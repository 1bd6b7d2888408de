#pragma once

#include "core/utils/json.h"
#include "features/media_output/domain/media_output_request.h"
#include "features/media_output/domain/media_probe.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace korvel {

enum class MediaSourceLayout { merged, separate, independent };
enum class MediaAssetRole { media, cover, subtitle };
enum class MediaTrackType { video, audio, subtitle };
QString toString(MediaSourceLayout value);
QString toString(MediaAssetRole value);
QString toString(MediaTrackType value);

// One completed file of a bundle, named relative to the workspace.
struct MediaSourceAsset {
    QString name;
    MediaAssetRole role = MediaAssetRole::media;
    qint64 bytes = 0;
    std::optional<double> durationSeconds;

    // Throws FormatError "Invalid completed source asset".
    MediaSourceAsset(qint64 bytes, QString name, MediaAssetRole role, std::optional<double> durationSeconds = {});
    bool operator==(const MediaSourceAsset&) const = default;
    Json toJson() const;
    static MediaSourceAsset fromJson(const Json& json);
};

struct MediaSelectedTrack {
    QString asset;
    int index = 0;
    MediaTrackType type = MediaTrackType::video;
    QString identity;
    std::optional<QString> language;

    bool operator==(const MediaSelectedTrack&) const = default;
    Json toJson() const;
    static MediaSelectedTrack fromJson(const Json& json);
};

struct MediaSourceBundleOptions {
    QList<MediaOutputChapter> chapters;
    std::optional<MediaContentRange> contentRange;
    QList<MediaContentRange> excludedRanges;
    int schemaVersion = 6;
    bool splitChaptersAfterEdit = false;
    std::map<QString, MediaSubtitleWindow> subtitleWindows;
};

// The frozen hand-off of one download's completed sources; a bundle that exists
// is consistent (the constructor checks every invariant).
class MediaSourceBundle final {
public:
    using Options = MediaSourceBundleOptions;

    // Throws FormatError with the message of the first failed check.
    MediaSourceBundle(QList<MediaSourceAsset> assets, MediaSourceLayout layout, MediaOutputRequest request,
                      QMap<QString, QString> tags, QList<MediaSelectedTrack> tracks, Options options = {});

    MediaSourceLayout layout() const { return m_layout; }
    int schemaVersion() const { return m_options.schemaVersion; }
    const QList<MediaSourceAsset>& assets() const { return m_assets; }
    const QList<MediaSelectedTrack>& tracks() const { return m_tracks; }
    const MediaOutputRequest& request() const { return m_request; }
    const QMap<QString, QString>& tags() const { return m_tags; }
    const QList<MediaOutputChapter>& chapters() const { return m_options.chapters; }
    const std::map<QString, MediaSubtitleWindow>& subtitleWindows() const { return m_options.subtitleWindows; }
    const std::optional<MediaContentRange>& contentRange() const { return m_options.contentRange; }
    bool splitChaptersAfterEdit() const { return m_options.splitChaptersAfterEdit; }
    const QList<MediaContentRange>& excludedRanges() const { return m_options.excludedRanges; }
    bool hasContentEdit() const { return m_options.contentRange || !m_options.excludedRanges.isEmpty(); }

    Json toJson() const;
    static MediaSourceBundle fromJson(const Json& json);
    bool requiresAsset(const MediaSourceAsset& asset) const;
    // Throws StateError when this is no independent collection or the item is unknown.
    MediaSourceBundle independentItem(const QString& itemName) const;
    // Resolved paths in asset order; blocking, so callers run it on a worker thread.
    // Throws StateError "Source is outside workspace, duplicated or incomplete" or
    // "Source workspace or asset is unavailable".
    QStringList validateFiles(const QString& workspace) const;

private:
    void check() const;

    MediaSourceLayout m_layout;
    QList<MediaSourceAsset> m_assets;
    QList<MediaSelectedTrack> m_tracks;
    MediaOutputRequest m_request;
    QMap<QString, QString> m_tags;
    Options m_options;
};

} // namespace korvel
