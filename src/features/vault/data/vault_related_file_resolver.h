#pragma once

#include "features/vault/data/vault_metadata.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace korvel::vault {

enum class VaultBlockerReason { primaryFileMissing, galleryMultiOutput, conversionHistory, unrecognizedCompanion, daemonOwned };
QString toString(VaultBlockerReason reason);

struct VaultCandidateFile {
    QString path;
    VaultObjectRole role = VaultObjectRole::primary;
    bool operator==(const VaultCandidateFile&) const = default;
};

// The files that move with a download (the primary first) and what stops the move.
struct VaultResolution {
    QList<VaultCandidateFile> files;
    QList<VaultBlockerReason> blockers;
    bool isBlocked() const { return !blockers.isEmpty(); }
};

// Which files move with a download: the file itself and the side files that
// share its name stem ("clip." for clip.mp4): info.json and description as
// sidecars, srt/vtt/ass/lrc as subtitles, jpg/jpeg/png/webp as thumbnails.
// Any other file with the stem blocks the move, as do gallery downloads and
// files that a conversion used.
class VaultRelatedFileResolver final {
public:
    struct Io {
        std::function<QCoro::Task<qint64>(qint64 downloadId, QString path)> countConversionJobsLinkedTo;
        std::function<bool(const QString& path)> fileExists;
        // Regular files directly in the folder, links and folders left out; empty when it is absent.
        std::function<QStringList(const QString& folder)> listFiles;
    };

    explicit VaultRelatedFileResolver(Io io);
    QCoro::Task<VaultResolution> resolve(qint64 downloadId, QString method, QString fileName, QString directory) const;

    // The file system's answers, in name order.
    static bool regularFileExists(const QString& path);
    static QStringList regularFilesIn(const QString& folder);

private:
    Io m_io;
};

} // namespace korvel::vault
