#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// One audio language of a video with several tracks.
struct AudioTrack {
    QString code;
    bool isOriginal = false;
    std::optional<double> bestAbr;

    // One record per audio-only source format of the extraction.
    struct FormatRecord {
        std::optional<double> abr;
        std::optional<QString> language;
        std::optional<qint64> languagePreference;
    };

    // `bestAbr` does not count.
    bool operator==(const AudioTrack& other) const { return code == other.code && isOriginal == other.isOriginal; }
    QString toString() const;
    // The language's own name, else its base tag's, else the code itself.
    QString displayName() const;

    static QList<AudioTrack> collect(const QList<FormatRecord>& records);
    static std::optional<AudioTrack> pickDefault(const QList<AudioTrack>& tracks,
                                                 const std::optional<QString>& preferred);
};
size_t qHash(const AudioTrack& track, size_t seed = 0);

} // namespace korvel
