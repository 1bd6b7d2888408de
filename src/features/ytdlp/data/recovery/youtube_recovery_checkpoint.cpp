/*
 * Copies yt-dlp's partial files to checkpoint names beside them and can later copy them back over
 * the working files. create makes the first checkpoints, and advance adds numbered ones for files
 * that grew or are new. Both return a list of entries that the caller must keep, because restore,
 * inspectWorkingProgress and pruneUnreferenced work from that list and nothing is remembered
 * between calls. File work runs on a worker in two steps, planning and then copying, with the
 * question of free space awaited in between. File errors come back as a failed result, false or
 * invalid.
 */
#include "features/ytdlp/data/recovery/youtube_recovery_checkpoint.h"

#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"
#include "features/ytdlp/data/recovery/recovery_files.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace korvel {

namespace {

using CheckpointEntry = YouTubeRecoveryCheckpointEntry;
using CheckpointEntries = QList<CheckpointEntry>;

// Reports a broken rule as a FileSystemException with error code 0, so it takes the same cleanup
// path as a real disk error.
[[noreturn]] void internalFailure(const char* reason, const QString& path) {
    throw FileSystemException(QString::fromLatin1(reason), path, OsError{QString::fromLatin1(reason), 0});
}

// Matches a name that ends in the suffix, or in the suffix with a dot and digits such as ".2". A
// scratch name with ".write" or ".restore" after that does not match.
bool hasStableCheckpointSuffix(const QString& baseName) {
    static const QRegularExpression pattern(QRegularExpression::escape(YouTubeRecoveryCheckpoint::suffix) +
                                            QStringLiteral("(?:\\.[0-9]+)?$"));
    return pattern.match(baseName).hasMatch();
}

// yt-dlp puts the fragment number after ".part-Frag", as in "v.mp4.part-Frag12", so that form
// cannot be tested by its ending.
bool isPartName(const QString& name) {
    return name.endsWith(QLatin1String(".part")) || name.contains(QLatin1String(".part-Frag"));
}

QString relativeTo(const QString& workspace, const QString& path) {
    return QDir(workspace).relativeFilePath(path);
}

QString under(const QString& workspace, const QString& relative) {
    return QDir(workspace).filePath(relative);
}

// yt-dlp's partial media and resume state; none when there is no workspace.
std::optional<QList<QFileInfo>> resumableFiles(const QString& workspace) {
    // A missing workspace gives none, while a workspace without partial files gives an empty list.
    if (!QFileInfo(workspace).isDir())
        return std::nullopt;
    QList<QFileInfo> files;
    for (const QFileInfo& file : RecoveryFiles::plainFiles(workspace, true)) {
        const QString name = file.fileName();
        // A checkpoint of "v.mp4.part-Frag3" still contains ".part-Frag", so without this test
        // checkpoints would be taken for working files and be checkpointed themselves.
        if (YouTubeRecoveryCheckpoint::isInternalArtifactName(name))
            continue;
        // yt-dlp keeps the resume state of fragmented downloads in ".ytdl" files; the fragments
        // cannot be continued properly without it.
        if (isPartName(name) || name.endsWith(QLatin1String(".ytdl")))
            files << file;
    }
    return files;
}

// The round trip through JSON applies the length and path rules of tryFromJson to entries handed
// in by a caller.
bool isValidEntry(const CheckpointEntry& entry) {
    return CheckpointEntry::tryFromJson(entry.toJson()).has_value();
}

// Entries come from a directory listing or a hash, neither of which promises an order, so they are
// sorted before they are returned.
void sortByWorkingPath(CheckpointEntries& entries) {
    std::sort(entries.begin(), entries.end(), [](const CheckpointEntry& a, const CheckpointEntry& b) {
        return a.workingRelativePath < b.workingRelativePath;
    });
}

// The paths here include the workspace, unlike those in an entry, which are relative to it.
struct CopyJob {
    QString workingPath;
    QString checkpointPath;
};

// What create will do. The kept entries already stand on disk and need no room, so totalBytes
// counts the copies alone.
struct Plan {
    CheckpointEntries kept;
    QList<CopyJob> copies;
    qint64 totalBytes = 0;
};

// An unknown answer counts as no room, so a checkpoint is made only when both folders are known to
// have enough.
QCoro::Task<bool> roomOnBothVolumes(const FreeSpaceCheck& hasEnoughSpace, const QString& workspace,
                                    const QString& outputDirectory, qint64 bytes) {
    // Both volumes are asked at once.
    auto inWorkspace = hasEnoughSpace(workspace, bytes);
    auto inOutput = hasEnoughSpace(outputDirectory, bytes);
    const std::optional<bool> workspaceRoom = co_await std::move(inWorkspace);
    const std::optional<bool> outputRoom = co_await std::move(inOutput);
    co_return workspaceRoom.value_or(false) && outputRoom.value_or(false);
}

// Copies each file beside itself under its checkpoint name, checked against the
// working file's length, and gives the new entries; on a failure the
// checkpoints made here are removed again and none is given.
std::optional<CheckpointEntries> copyCheckpoints(const QString& workspace, const QList<CopyJob>& jobs,
                                                 const QSet<QString>& authoritative) {
    QStringList made;
    CheckpointEntries entries;
    try {
        for (const CopyJob& job : jobs) {
            // The deletions below would destroy a checkpoint that the caller's entries still rely
            // on. This happens when a generation number is reused, for instance when generation 2
            // is asked for while an entry already points at ".2".
            if (authoritative.contains(QDir::cleanPath(relativeTo(workspace, job.checkpointPath))))
                internalFailure("checkpoint_generation_is_already_authoritative", job.checkpointPath);
            const QString temporary = job.checkpointPath + QStringLiteral(".write");
            // Clears what an interrupted run may have left under either name; by the check above,
            // no given entry refers to this checkpoint.
            RecoveryFiles::remove(temporary);
            RecoveryFiles::remove(job.checkpointPath);
            const qint64 copied = RecoveryFiles::copyFlushed(job.workingPath, temporary);
            // The length is taken again after the copy, to notice a file that changed meanwhile.
            // With 500 bytes copied and 520 there now, the copy is given up; a file that has
            // vanished counts as 0.
            const qint64 current = RecoveryFiles::plainFileSize(job.workingPath).value_or(0);
            if (current < 1 || copied != current)
                internalFailure("checkpoint_copy_length_mismatch", job.workingPath);
            // The checkpoint name appears only once the full copy is flushed, so a stop before
            // this leaves just a ".write" file, which isInternalArtifactName recognises.
            renameFileDurably(temporary, job.checkpointPath);
            made << job.checkpointPath;
            entries << CheckpointEntry{relativeTo(workspace, job.workingPath),
                                       relativeTo(workspace, job.checkpointPath), current};
        }
    } catch (const FileSystemException&) {
        // Only checkpoints from this call are removed, so the entries the caller already holds
        // keep their files.
        for (const QString& path : made)
            RecoveryFiles::removeQuietly(path);
        return std::nullopt;
    }
    return entries;
}

// Decides without writing anything. Only the unnumbered checkpoint name is looked at, not the
// generations made by advance.
std::optional<Plan> planCreate(const QString& workspace) {
    const auto files = resumableFiles(workspace);
    if (!files)
        return std::nullopt;
    Plan plan;
    for (const QFileInfo& file : *files) {
        const QString checkpoint = file.filePath() + YouTubeRecoveryCheckpoint::suffix;
        // A missing and an empty checkpoint both count as 0, and then the working file is copied
        // afresh.
        const qint64 checkpointBytes = RecoveryFiles::plainFileSize(checkpoint).value_or(0);
        // The entry records the length of the checkpoint, not of the working file: with 600 bytes
        // in the checkpoint and 900 in the working file, it says 600 and nothing is copied.
        if (checkpointBytes > 0) {
            // An earlier checkpoint stands; the grown working file is not copied again.
            plan.kept << CheckpointEntry{relativeTo(workspace, file.filePath()),
                                         relativeTo(workspace, checkpoint), checkpointBytes};
        } else if (file.size() > 0) {
            plan.copies << CopyJob{file.filePath(), checkpoint};
            plan.totalBytes += file.size();
        }
    }
    // With nothing to restore from, create reports failure rather than an empty success.
    if (plan.kept.isEmpty() && plan.copies.isEmpty())
        return std::nullopt;
    return plan;
}

// byWorkingPath begins as the given entries, and advance lays the new ones over it. authoritative
// holds the checkpoint paths of the given entries, which copying must not touch.
struct AdvancePlan {
    QHash<QString, CheckpointEntry> byWorkingPath;
    QList<CopyJob> copies;
    qint64 totalBytes = 0;
    QSet<QString> authoritative;
};

// Gives none when a given entry cannot be relied on, when a working file has shrunk or when there
// is nothing new to copy. Nothing is written here.
std::optional<AdvancePlan> planAdvance(const CheckpointEntries& given, int generation,
                                       const QString& workspace) {
    AdvancePlan plan;
    QStringList order;
    for (const CheckpointEntry& entry : given) {
        const QString key = QDir::cleanPath(entry.workingRelativePath);
        // Keys are cleaned paths, so two spellings of one working file count as a duplicate and
        // fail the plan.
        if (!isValidEntry(entry) || plan.byWorkingPath.contains(key))
            return std::nullopt;
        // Each given checkpoint must still have its exact length, because entries of unchanged
        // files are carried over into the result as they are.
        if (RecoveryFiles::plainFileSize(under(workspace, entry.checkpointRelativePath)) !=
            entry.checkpointBytes)
            return std::nullopt;
        plan.byWorkingPath.insert(key, entry);
        plan.authoritative.insert(QDir::cleanPath(entry.checkpointRelativePath));
        order << key;
    }
    const auto files = resumableFiles(workspace);
    if (!files)
        return std::nullopt;
    // Files that match an entry are struck from this copy, so what remains after the loop are
    // files that have no checkpoint yet.
    QList<QFileInfo> listed = *files;
    const QString generationSuffix =
        YouTubeRecoveryCheckpoint::suffix + QLatin1Char('.') + QString::number(generation);
    // Goes by the order of the given entries, since iterating the hash would give an arbitrary
    // one.
    for (const QString& key : order) {
        const auto found = std::find_if(listed.begin(), listed.end(), [&](const QFileInfo& file) {
            return QDir::cleanPath(relativeTo(workspace, file.filePath())) == key;
        });
        if (found == listed.end())
            continue; // the working file is gone; its checkpoint still counts
        const QFileInfo file = *found;
        listed.erase(found);
        const qint64 recorded = plan.byWorkingPath.value(key).checkpointBytes;
        // With 800 bytes recorded, a file of 700 has lost data and fails the plan, one of 800
        // needs no copy, and one of 950 is copied under the new generation.
        if (file.size() < recorded)
            return std::nullopt;
        if (file.size() > recorded) {
            plan.copies << CopyJob{file.filePath(), file.filePath() + generationSuffix};
            // The whole file is copied again, not just the part that grew, so its full size
            // counts.
            plan.totalBytes += file.size();
        }
    }
    // Files that appeared since the last checkpoint, such as new fragments, get their first copy
    // under the generation name.
    for (const QFileInfo& file : listed) {
        if (file.size() < 1)
            continue;
        plan.copies << CopyJob{file.filePath(), file.filePath() + generationSuffix};
        plan.totalBytes += file.size();
    }
    // Without any growth advance fails, so a success means at least one new checkpoint was made.
    if (plan.copies.isEmpty())
        return std::nullopt;
    return plan;
}

// Wraps work for the worker so that a FileSystemException becomes onFailure; other exceptions pass
// through. The parameter type is taken from the result of work, which lets callers pass
// std::nullopt for any optional.
template <class F> auto absorbingFileErrors(F work, decltype(work()) onFailure) {
    return [work = std::move(work), onFailure]() -> decltype(work()) {
        try {
            return work();
        } catch (const FileSystemException&) {
            return onFailure;
        }
    };
}

} // namespace

Json YouTubeRecoveryCheckpointEntry::toJson() const {
    Json json = Json::object();
    json["workingRelativePath"] = workingRelativePath.toStdString();
    json["checkpointRelativePath"] = checkpointRelativePath.toStdString();
    json["checkpointBytes"] = checkpointBytes;
    return json;
}

std::optional<YouTubeRecoveryCheckpointEntry> YouTubeRecoveryCheckpointEntry::tryFromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    const auto working = json.find("workingRelativePath");
    const auto checkpoint = json.find("checkpointRelativePath");
    const auto bytes = json.find("checkpointBytes");
    if (working == json.end() || !working->is_string() || checkpoint == json.end() ||
        !checkpoint->is_string() || bytes == json.end() || !bytes->is_number_integer())
        return std::nullopt;
    CheckpointEntry entry{jsonString(*working), jsonString(*checkpoint), bytes->get<qint64>()};
    // Besides being positive and relative, an entry must pair a checkpoint with its own working
    // file, so restore cannot write one file's data over another.
    if (entry.checkpointBytes <= 0 || !RecoveryFiles::isSafeRelativePath(entry.workingRelativePath) ||
        !RecoveryFiles::isSafeRelativePath(entry.checkpointRelativePath) ||
        !YouTubeRecoveryCheckpoint::isCheckpointPathForWorking(entry.workingRelativePath,
                                                               entry.checkpointRelativePath))
        return std::nullopt;
    return entry;
}

// Takes off at most one scratch ending and then tests the rest, so a numbered checkpoint followed
// by ".restore" is recognised too.
bool YouTubeRecoveryCheckpoint::isInternalArtifactName(const QString& baseName) {
    QString name = baseName;
    if (name.endsWith(QLatin1String(".write")))
        name.chop(6);
    else if (name.endsWith(QLatin1String(".restore")))
        name.chop(8);
    return hasStableCheckpointSuffix(name);
}

// For "v.part" this accepts the name with the suffix, alone or followed by ".12". A bare dot after
// the suffix or ".1a" is refused.
bool YouTubeRecoveryCheckpoint::isCheckpointPathForWorking(const QString& workingPath,
                                                           const QString& checkpointPath) {
    const QString stable = workingPath + suffix;
    if (checkpointPath == stable)
        return true;
    if (!checkpointPath.startsWith(stable + QLatin1Char('.')))
        return false;
    const QStringView generation = QStringView(checkpointPath).mid(stable.size() + 1);
    // The test for emptiness is needed because all_of is true for an empty range. Only ASCII
    // digits pass, the same set as in the pattern above.
    return !generation.isEmpty() &&
           std::all_of(generation.begin(), generation.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QCoro::Task<YouTubeRecoveryCheckpointResult>
YouTubeRecoveryCheckpoint::create(QString outputDirectory, QString workspace, FreeSpaceCheck hasEnoughSpace) {
    auto planning = absorbingFileErrors([workspace] { return planCreate(workspace); }, std::nullopt);
    auto planningTask = runOnWorker(std::move(planning));

    const std::optional<Plan> plan = co_await std::move(planningTask);
    if (!plan)
        co_return YouTubeRecoveryCheckpointResult::failed();
    // When each file already has a checkpoint, these entries are the whole result and free space
    // is not asked about.
    CheckpointEntries entries = plan->kept;
    if (!plan->copies.isEmpty()) {
        auto asking = roomOnBothVolumes(hasEnoughSpace, workspace, outputDirectory, plan->totalBytes);
        const bool room = co_await std::move(asking);
        if (!room)
            co_return YouTubeRecoveryCheckpointResult::failed();
        // The authoritative set is empty because a copy is planned only where no checkpoint with
        // content was found.
        auto copying = [workspace, copies = plan->copies] { return copyCheckpoints(workspace, copies, {}); };
        auto copyingTask = runOnWorker(std::move(copying));

        const std::optional<CheckpointEntries> made = co_await std::move(copyingTask);
        if (!made)
            co_return YouTubeRecoveryCheckpointResult::failed();
        entries << *made;
    }
    sortByWorkingPath(entries);
    co_return YouTubeRecoveryCheckpointResult::success(entries);
}

// Needs a generation number that none of the given entries uses for the file being copied. The old
// checkpoints are kept, so after a failure the given entries still hold; after a success the old
// ones stay until pruneUnreferenced.
QCoro::Task<YouTubeRecoveryCheckpointResult>
YouTubeRecoveryCheckpoint::advance(QList<YouTubeRecoveryCheckpointEntry> entries, int generation,
                                   QString outputDirectory, QString workspace,
                                   FreeSpaceCheck hasEnoughSpace) {
    if (generation < 0 || entries.isEmpty())
        co_return YouTubeRecoveryCheckpointResult::failed();
    auto planning = absorbingFileErrors(
        [entries, generation, workspace] { return planAdvance(entries, generation, workspace); },
        std::nullopt);
    auto planningTask = runOnWorker(std::move(planning));

    const std::optional<AdvancePlan> plan = co_await std::move(planningTask);
    if (!plan)
        co_return YouTubeRecoveryCheckpointResult::failed();
    auto asking = roomOnBothVolumes(hasEnoughSpace, workspace, outputDirectory, plan->totalBytes);
    const bool room = co_await std::move(asking);
    if (!room)
        co_return YouTubeRecoveryCheckpointResult::failed();
    auto copying = [workspace, copies = plan->copies, authoritative = plan->authoritative] {
        return copyCheckpoints(workspace, copies, authoritative);
    };
    auto copyingTask = runOnWorker(std::move(copying));

    const std::optional<CheckpointEntries> made = co_await std::move(copyingTask);
    if (!made)
        co_return YouTubeRecoveryCheckpointResult::failed();
    // New entries replace old ones for the same working file and the others carry over. If A grew
    // from 800 to 950 while B stayed at 300, the result has A at its new checkpoint and B at its
    // old one.
    QHash<QString, CheckpointEntry> byWorkingPath = plan->byWorkingPath;
    for (const CheckpointEntry& entry : *made)
        byWorkingPath.insert(QDir::cleanPath(entry.workingRelativePath), entry);
    CheckpointEntries result = byWorkingPath.values();
    sortByWorkingPath(result);
    co_return YouTubeRecoveryCheckpointResult::success(result);
}

// Works entry by entry and stops at the first failure, so after false some earlier working files
// may already be back at their checkpoint.
QCoro::Task<bool> YouTubeRecoveryCheckpoint::restore(QList<YouTubeRecoveryCheckpointEntry> entries,
                                                     QString workspace) {
    auto restoring = absorbingFileErrors(
        [entries, workspace] {
            for (const CheckpointEntry& entry : entries) {
                if (!isValidEntry(entry))
                    return false;
                const QString checkpoint = under(workspace, entry.checkpointRelativePath);
                if (RecoveryFiles::plainFileSize(checkpoint) != entry.checkpointBytes)
                    return false;
                // The checkpoint is copied rather than renamed, so it remains available for
                // another restore.
                const QString temporary = checkpoint + QStringLiteral(".restore");
                RecoveryFiles::remove(temporary);
                if (RecoveryFiles::copyFlushed(checkpoint, temporary) != entry.checkpointBytes) {
                    RecoveryFiles::removeQuietly(temporary);
                    return false;
                }
                // The working name is taken over only by a flushed copy of the full length, so a
                // failed copy leaves the working file as it was.
                renameFileDurably(temporary, under(workspace, entry.workingRelativePath));
            }
            return true;
        },
        false);
    auto restoringTask = runOnWorker(std::move(restoring));

    co_return co_await std::move(restoringTask);
}

// The list must hold every entry that may still be restored: checkpoints it does not name are
// deleted, and an empty list deletes them all. Call it after the entries returned by advance have
// replaced the old ones.
QCoro::Task<> YouTubeRecoveryCheckpoint::pruneUnreferenced(QList<YouTubeRecoveryCheckpointEntry> entries,
                                                           QString workspace) {
    auto pruning = [entries, workspace] {
        QSet<QString> referenced;
        for (const CheckpointEntry& entry : entries)
            referenced.insert(QDir::cleanPath(entry.checkpointRelativePath));
        try {
            // The first file that cannot be removed ends the pass, and the rest stay until another
            // call. Scratch files do not match the suffix test and are left alone.
            for (const QFileInfo& file : RecoveryFiles::plainFiles(workspace, true))
                if (hasStableCheckpointSuffix(file.fileName()) &&
                    !referenced.contains(QDir::cleanPath(relativeTo(workspace, file.filePath()))))
                    RecoveryFiles::remove(file.filePath());
        } catch (const FileSystemException&) {
            // Pruning is tidying: what is left goes with the workspace.
        }
    };
    auto pruningTask = runOnWorker(std::move(pruning));
    co_await std::move(pruningTask);
}

// Goes by name and a length of at least one byte, without entries, so it does not tell whether a
// checkpoint is still referenced or complete.
QCoro::Task<bool> YouTubeRecoveryCheckpoint::hasCheckpoint(QString workspace) {
    auto looking = absorbingFileErrors(
        [workspace] {
            if (!QFileInfo(workspace).isDir())
                return false;
            const auto files = RecoveryFiles::plainFiles(workspace, true);
            return std::any_of(files.begin(), files.end(), [](const QFileInfo& file) {
                return hasStableCheckpointSuffix(file.fileName()) && file.size() >= 1;
            });
        },
        false);
    auto lookingTask = runOnWorker(std::move(looking));

    co_return co_await std::move(lookingTask);
}

QCoro::Task<bool> YouTubeRecoveryCheckpoint::hasWorkingMediaPartial(QString workspace) {
    auto looking = absorbingFileErrors(
        [workspace] {
            const auto files = resumableFiles(workspace);
            // Resume state in ".ytdl" files does not count, as it holds no media.
            return files && std::any_of(files->begin(), files->end(), [](const QFileInfo& file) {
                       return isPartName(file.fileName()) && file.size() > 0;
                   });
        },
        false);
    auto lookingTask = runOnWorker(std::move(looking));

    co_return co_await std::move(lookingTask);
}

// Compares the working files with their checkpoints. A bad entry, a shrunken file or a file error
// gives invalid; otherwise one sign of growth is enough for advanced.
QCoro::Task<YouTubeRecoveryProgressState>
YouTubeRecoveryCheckpoint::inspectWorkingProgress(QList<YouTubeRecoveryCheckpointEntry> entries,
                                                  QString workspace) {
    using State = YouTubeRecoveryProgressState;
    auto inspecting = absorbingFileErrors(
        [entries, workspace] {
            // The loop goes on after progress is found, because a later entry can still make the
            // result invalid.
            bool progressed = false;
            QSet<QString> workingPaths;
            for (const CheckpointEntry& entry : entries) {
                if (!isValidEntry(entry))
                    return State::invalid;
                workingPaths.insert(QDir::cleanPath(entry.workingRelativePath));
                // Entries for resume state are checked for validity, but their length says nothing
                // about media progress and is not compared.
                if (!QFileInfo(entry.workingRelativePath).fileName().contains(QLatin1String(".part")))
                    continue;
                const QString working = under(workspace, entry.workingRelativePath);
                if (const auto size = RecoveryFiles::plainFileSize(working)) {
                    // With a checkpoint of 800 bytes, 700 is invalid, 800 is no change and 950 is
                    // progress.
                    if (*size < entry.checkpointBytes)
                        return State::invalid;
                    progressed = progressed || *size > entry.checkpointBytes;
                } else if (working.endsWith(QLatin1String(".part"))) {
                    // The part may have been completed under its final name.
                    const QString finished = working.chopped(5);
                    // For "v.mp4.part" this looks at "v.mp4". If neither file is there, the entry
                    // counts neither as progress nor as invalid.
                    progressed = progressed || RecoveryFiles::plainFileSize(finished).value_or(0) > 0;
                }
            }
            // A part file with content but no entry was not there when the checkpoints were made
            // or has none of its own, so it counts as progress.
            const auto files = resumableFiles(workspace);
            if (files)
                for (const QFileInfo& file : *files)
                    if (file.fileName().contains(QLatin1String(".part")) && file.size() > 0 &&
                        !workingPaths.contains(QDir::cleanPath(relativeTo(workspace, file.filePath()))))
                        progressed = true;
            return progressed ? State::advanced : State::unchanged;
        },
        State::invalid);
    auto inspectingTask = runOnWorker(std::move(inspecting));

    co_return co_await std::move(inspectingTask);
}

} // namespace korvel
