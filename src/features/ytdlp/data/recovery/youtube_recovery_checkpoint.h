#pragma once

#include "core/services/disk_space/disk_space_service.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace korvel {

// One stable copy of a working file of yt-dlp, both paths relative to the
// download's workspace.
struct YouTubeRecoveryCheckpointEntry {
    QString workingRelativePath;
    QString checkpointRelativePath;
    qint64 checkpointBytes = 0;

    Json toJson() const;
    // None unless both paths are safe, the checkpoint is named after its
    // working file and the length is positive.
    static std::optional<YouTubeRecoveryCheckpointEntry> tryFromJson(const Json& json);
    bool operator==(const YouTubeRecoveryCheckpointEntry&) const = default;
};

struct YouTubeRecoveryCheckpointResult {
    std::optional<QList<YouTubeRecoveryCheckpointEntry>> entries;

    static YouTubeRecoveryCheckpointResult success(QList<YouTubeRecoveryCheckpointEntry> entries) {
        return {entries};
    }
    static YouTubeRecoveryCheckpointResult failed() { return {}; }
    bool isSuccess() const { return entries && !entries->isEmpty(); }
};

enum class YouTubeRecoveryProgressState { advanced, unchanged, invalid };

// When a YouTube download was refused with HTTP 403.
enum class YouTubeHttp403Phase { notApplicable, beforeTransfer, midTransfer };

// Whether the volume holding a path has room for the bytes; none when unknown.
using FreeSpaceCheck = std::function<QCoro::Task<std::optional<bool>>(QString path, qint64 bytes)>;

// Stable copies of yt-dlp's partial files inside a download's workspace, so a
// failed attempt can be resumed from the bytes already fetched. Everything it
// knows lies in the workspace and in the entries callers hand in.
class YouTubeRecoveryCheckpoint final {
public:
    YouTubeRecoveryCheckpoint() = delete;

    static inline const QString suffix = QStringLiteral(".korvel-checkpoint");

    static QCoro::Task<YouTubeRecoveryCheckpointResult>
    create(QString outputDirectory, QString workspace,
           FreeSpaceCheck hasEnoughSpace = &DiskSpaceService::hasEnoughSpace);
    static QCoro::Task<YouTubeRecoveryCheckpointResult>
    advance(QList<YouTubeRecoveryCheckpointEntry> entries, int generation, QString outputDirectory,
            QString workspace, FreeSpaceCheck hasEnoughSpace = &DiskSpaceService::hasEnoughSpace);
    static QCoro::Task<bool> restore(QList<YouTubeRecoveryCheckpointEntry> entries, QString workspace);
    static QCoro::Task<> pruneUnreferenced(QList<YouTubeRecoveryCheckpointEntry> entries, QString workspace);
    static QCoro::Task<bool> hasCheckpoint(QString workspace);
    static QCoro::Task<bool> hasWorkingMediaPartial(QString workspace);
    static QCoro::Task<YouTubeRecoveryProgressState>
    inspectWorkingProgress(QList<YouTubeRecoveryCheckpointEntry> entries, QString workspace);

    // A checkpoint or one of its temporaries: never counted or published.
    static bool isInternalArtifactName(const QString& baseName);
    static bool isCheckpointPathForWorking(const QString& workingPath, const QString& checkpointPath);
};

} // namespace korvel
