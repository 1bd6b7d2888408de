#pragma once

#include "features/extraction/domain/extraction/gallery_dl_progress_event.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace korvel {

struct GalleryTransferRegistry;

// ffmpeg's arguments that turn the input's first audio stream into the format.
QStringList galleryAudioExtractionArgs(std::optional<int> bitrateKbps, const QString& format, const QString& input,
                                       const QString& output);

// Files a failed audio extraction left behind, so that the next attempt of the
// same download converts them instead of downloading again. In memory only,
// at most 64 records; the oldest goes first.
class GalleryAudioRecoveries final {
public:
    static constexpr int kMaxRecords = 64;

    struct Record {
        QStringList sourcePaths;
        QStringList convertedPaths;
    };

    // Removes the record; none when it holds no source that still exists.
    std::optional<Record> take(const QString& key);
    void remember(const QString& key, QStringList convertedPaths, QStringList remainingSources);
    void remove(const QString& key);
    int size() const { return int(m_records.size()); }

private:
    std::vector<std::pair<QString, Record>> m_records;
};

struct GalleryAudioCompletion {
    std::optional<int> bitrateKbps;
    std::optional<QString> format;
    // Finds ffmpeg when the plan names none.
    std::function<QCoro::Task<std::optional<QString>>()> ffmpegLookup;
    std::optional<QString> ffmpegPath;
    QStringList files;
    QString recoveryKey;
    QStringList previouslyConvertedPaths;
};

// The terminal event of a finished download: its files, or the audio
// extracted from them when an audio format is asked for.
QCoro::Task<GalleryDlTerminalEvent> completeWithOptionalAudioExtraction(
    GalleryAudioCompletion completion, std::shared_ptr<GalleryAudioRecoveries> recoveries,
    std::shared_ptr<GalleryTransferRegistry> registry);

} // namespace korvel
