#include "features/settings/domain/builtin_presets.h"

namespace korvel {

namespace {
struct BuiltinRow {
    const char* id;
    const char* name;
    int maxResolution;
    const char* videoCodec;
    const char* audioCodec;
    const char* container;
    bool audioOnly;
    std::optional<int> explicitBitrate;
    bool archive;
};

FormatPresetExtended build(const BuiltinRow& row) {
    FormatPresetExtended p;
    p.id = QString::fromLatin1(row.id);
    p.name = QString::fromLatin1(row.name);
    p.isBuiltIn = true;
    p.maxResolution = row.maxResolution;
    p.videoCodec = QString::fromLatin1(row.videoCodec);
    p.audioCodec = QString::fromLatin1(row.audioCodec);
    p.containerFormat = QString::fromLatin1(row.container);
    p.audioOnly = row.audioOnly;
    if (row.explicitBitrate) {
        p.audioQualityIntent = AudioQualityIntent::explicitBitrate;
        p.audioBitrate = row.explicitBitrate;
    }
    if (row.archive) {
        p.subtitlesEnabled = true;
        p.embedThumbnail = true;
        p.embedMetadata = true;
        p.embedChapters = true;
    }
    p.createdAt = QDateTime(QDate(2026, 5, 5), QTime(0, 0), Qt::UTC);
    p.applyAudioInvariant();
    return p;
}
} // namespace

QList<FormatPresetExtended> canonicalBuiltinPresets() {
    const BuiltinRow rows[] = {
        {"auto", "Auto (highest)", 0, "auto", "auto", "auto", false, std::nullopt, false},
        {"1080p_mp4", "1080p MP4", 1080, "h264", "aac", "mp4", false, std::nullopt, false},
        {"720p_compact", "720p data-saver", 720, "h264", "aac", "mp4", false, std::nullopt, false},
        {"audio_mp3_320", "Audio MP3 320k", 0, "auto", "mp3", "mp3", true, 320, false},
        {"4k_max", "4K maximum", 2160, "auto", "auto", "mp4", false, std::nullopt, false},
        {"archive", "Archive", 0, "auto", "auto", "mkv", false, std::nullopt, true},
    };
    QList<FormatPresetExtended> presets;
    for (const BuiltinRow& row : rows)
        presets.append(build(row));
    return presets;
}

FormatPresetExtended defaultBuiltinPreset() {
    return canonicalBuiltinPresets().at(1);
}

FormatPresetExtended findPresetOrDefault(const QList<FormatPresetExtended>& presets, const QString& id) {
    for (const auto& preset : presets)
        if (preset.id == id)
            return preset;
    for (const auto& preset : presets)
        if (preset.id == defaultPresetId)
            return preset;
    return defaultBuiltinPreset();
}

} // namespace korvel
