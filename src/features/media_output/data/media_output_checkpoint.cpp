/*
 * Keeps the progress of one download's media work as a journal of numbered JSON revisions in a
 * state folder inside the workspace. withLease takes the lock, hands a checkpoint to an action and
 * gives the lock back after the last write has ended. A change reads the latest revision, checks
 * its stage, usually compares files with their recorded fingerprints, and appends a full copy with
 * some fields replaced. The usual path is sourceReady, processing, outputVerified,
 * deliveryPending, delivered, with editReady between when content was edited. Independent
 * collections also record a result per item under "items". After a restart, recover turns the
 * latest revision into the next thing to do.
 */
#include "features/media_output/data/media_output_checkpoint.h"

#include "core/errors/result.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"
#include "core/utils/json_fields.h"
#include "core/utils/process/latch.h"
#include "features/media_output/data/checkpoint_fingerprints.h"
#include "features/media_output/data/checkpoint_journal_files.h"
#include "features/media_output/data/checkpoint_revision_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {
namespace {

// Link-resolved workspaces whose lease this process holds; main loop only.
QSet<QString>& held() {
    static QSet<QString> workspaces;
    return workspaces;
}

[[noreturn]] void failSystem(const QString& message, const QString& call, const QString& path) {
    // Taken first, before another call can overwrite it. Callers must come here straight from the
    // failed call, or put errno back as takeLock does.
    const int error = errno;
    throw FileSystemException(message, path, osErrorFromErrno(call, error));
}

// False also when the path does not exist or cannot be looked at.
bool isLink(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A link to a folder does not count, since lstat reports the link itself.
bool isFolderNoFollow(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString resolvedOrThrow(const QString& path) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (resolved.isEmpty()) {
        // An empty canonical path is the sole sign of failure that Qt gives, so the error code is
        // set by hand for failSystem.
        errno = ENOENT;
        failSystem(QStringLiteral("Path cannot be resolved"), QStringLiteral("realpath"), path);
    }
    return resolved;
}

// Returns an open descriptor that the caller owns; closing it releases the lock. A folder that is
// already there is fine, since a workspace can be leased again later.
int takeLock(const QString& stateDirectory) {
    if (::mkdir(QFile::encodeName(stateDirectory).constData(), 0700) != 0 && errno != EEXIST)
        failSystem(QStringLiteral("Checkpoint folder cannot be created"), QStringLiteral("mkdir"),
                   stateDirectory);
    const QString lock = QDir(stateDirectory).filePath(QStringLiteral(".lock"));
    // Gives a link its own message; O_NOFOLLOW below also covers a link put there after this
    // check.
    if (isLink(lock))
        throw StateError(QStringLiteral("Checkpoint lock is a link"));
    // O_CLOEXEC matters for the lock: flock belongs to the open file, so a child process that
    // inherited the descriptor could keep the workspace locked after this process closed it.
    const int fd = ::open(QFile::encodeName(lock).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        failSystem(QStringLiteral("Checkpoint lock cannot be opened"), QStringLiteral("open"), lock);
    // Fails at once if the lock is taken instead of waiting. errno is kept over close, which may
    // change it, so that the error tells why the lock was refused.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        failSystem(QStringLiteral("Checkpoint is held by another process"), QStringLiteral("flock"), lock);
    }
    return fd;
}

// Replaces whole top-level values and does not merge them: a change to "items" must carry each
// item that is to remain.
Json copyWith(Json revision, const Json& changes) {
    for (auto it = changes.begin(); it != changes.end(); ++it)
        revision[it.key()] = it.value();
    return revision;
}

QString stageOf(const Json& revision) {
    return jsonString(revision["stage"]);
}

using CheckpointRevisionRules::listOrEmpty;
using CheckpointRevisionRules::workingSources;

// Once an edit is recorded, its bundle takes the place of the acquired one. A null "editedBundle",
// as restartDamagedEdit leaves it, leads back to the original.
MediaSourceBundle workingBundle(const Json& revision) {
    return MediaSourceBundle::fromJson(
        revision.contains("editedBundle") && !revision["editedBundle"].is_null() ? revision["editedBundle"]
                                                                                 : revision["bundle"]);
}

} // namespace

QString toString(MediaRecovery value) {
    switch (value) {
    case MediaRecovery::absent:
        return QStringLiteral("absent");
    case MediaRecovery::processSources:
        return QStringLiteral("processSources");
    case MediaRecovery::deliverVerifiedOutput:
        return QStringLiteral("deliverVerifiedOutput");
    case MediaRecovery::reconcileDelivery:
        return QStringLiteral("reconcileDelivery");
    case MediaRecovery::delivered:
        return QStringLiteral("delivered");
    case MediaRecovery::reacquireSources:
        return QStringLiteral("reacquireSources");
    case MediaRecovery::invalid:
        break;
    }
    return QStringLiteral("invalid");
}

// Expects a link-resolved workspace and a lock already held; withLease provides both.
MediaOutputCheckpoint::MediaOutputCheckpoint(QString workspace, QString stateDirectory, qint64 downloadId)
    : m_workspace(std::move(workspace))
    , m_stateDirectory(std::move(stateDirectory))
    , m_downloadId(downloadId) {}

MediaOutputCheckpoint::~MediaOutputCheckpoint() = default;

QCoro::Task<> MediaOutputCheckpoint::withLease(QString workspace, qint64 downloadId, Action action) {
    if (downloadId < 0)
        throw ArgumentError(QStringLiteral("Invalid download id"), QStringLiteral("downloadId"),
                            QString::number(downloadId));
    const QString resolved = resolvedOrThrow(workspace);
    // Asked before the lock is tried, so that a second lease within this process gets its own
    // error and not the one about another process. No co_await lies between this test and the
    // insert, so no other coroutine can slip in between.
    if (held().contains(resolved))
        throw StateError(QStringLiteral("Workspace is already leased"));
    held().insert(resolved);
    const QString stateDirectory = QDir(resolved).filePath(kStateFolder);
    // Caught rather than thrown straight through: the workspace has to leave held() first, or this
    // process could not lease it again.
    const Caught<int> locked = runCatchingSync([&stateDirectory] {
        if (isLink(stateDirectory))
            throw StateError(QStringLiteral("Checkpoint directory is a link"));
        return takeLock(stateDirectory);
    });
    if (locked.isFailure()) {
        held().remove(resolved);
        std::rethrow_exception(locked.exceptionOrNull());
    }
    const int lockFd = locked.dataOrThrow();
    const std::shared_ptr<MediaOutputCheckpoint> checkpoint(
        new MediaOutputCheckpoint(resolved, stateDirectory, downloadId));
    // A failure of the action is kept while the lease is wound up and rethrown at the end.
    const Caught<void> acted = co_await caught(action(checkpoint));
    std::exception_ptr failure = acted.exceptionOrNull();
    // The action may have returned while an append it started is still writing. Ending the lease
    // first bars new reads and appends; waiting then keeps the lock until that write is done, so
    // that another process cannot write to the journal at the same time.
    if (const std::shared_ptr<Latch> pending = checkpoint->endLease())
        co_await pending->wait();
    held().remove(resolved);
    // An error of the action outranks one from close, which is reported only if nothing failed
    // before.
    if (::close(lockFd) != 0 && !failure) {
        failure = runCatchingSync([&stateDirectory] {
                      failSystem(QStringLiteral("Checkpoint lock cannot be closed"), QStringLiteral("close"),
                                 stateDirectory);
                  }).exceptionOrNull();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Gives the latch of the append still in progress, or null if there is none.
std::shared_ptr<Latch> MediaOutputCheckpoint::endLease() {
    m_leaseActive = false;
    return m_pendingMutation;
}

// Tells whether the state folder holds more than a lock and files named like "0007.write". It
// needs no lease. Anything unexpected, such as a link in the folder's place, a subfolder or an
// unreadable folder, counts as state.
QCoro::Task<bool> MediaOutputCheckpoint::hasState(QString workspace) {
    auto work = [workspace] {
        const QString state = QDir(workspace).filePath(kStateFolder);
        struct stat st {};
        // Any lstat failure is taken as no state, not just a missing folder.
        if (::lstat(QFile::encodeName(state).constData(), &st) != 0)
            return false;
        if (!S_ISDIR(st.st_mode))
            return true;
        QDir dir(state);
        if (!dir.exists())
            return true;
        const QFileInfoList entries =
            dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            // isFile follows links, hence the second test.
            const bool plain = entry.isFile() && !entry.isSymLink();
            if (!plain ||
                (entry.fileName() != QStringLiteral(".lock") &&
                 !QRegularExpression(QStringLiteral("^\\d{4}\\.write$")).match(entry.fileName()).hasMatch()))
                return true;
        }
        return false;
    };
    co_return co_await runOnWorker(std::move(work));
}

// Asks for the folder alone: one that holds nothing but a lock gives true here and false in
// hasState. Runs on the calling thread.
QCoro::Task<bool> MediaOutputCheckpoint::hasCheckpoint(QString workspace) {
    co_return isFolderNoFollow(QDir(workspace).filePath(kStateFolder));
}

void MediaOutputCheckpoint::checkLease() const {
    if (!m_leaseActive)
        throw StateError(QStringLiteral("Checkpoint lease has ended"));
}

QCoro::Task<std::optional<Json>> MediaOutputCheckpoint::read() {
    checkLease();
    // The worker gets copies, so it does not touch this object from another thread.
    auto work = [state = m_stateDirectory, id = m_downloadId, workspace = m_workspace] {
        return CheckpointJournalFiles::readLatest(state, id, workspace);
    };
    co_return co_await runOnWorker(std::move(work));
}

// Takes one mutation at a time; a second one started meanwhile is refused, not queued.
QCoro::Task<> MediaOutputCheckpoint::append(Json revision) {
    auto self = shared_from_this();
    checkLease();
    if (m_pendingMutation)
        throw StateError(QStringLiteral("Concurrent checkpoint mutation"));
    const auto pending = std::make_shared<Latch>();
    // Set before the write starts, so that endLease finds it whenever the write is under way.
    m_pendingMutation = pending;
    auto writing = writeNextRevision(std::move(revision));
    // Success or failure, the mutation is cleared and the latch opened before the error is passed
    // on below. Without this a failed write would leave withLease waiting and block later appends.
    const Caught<void> written = co_await caught(std::move(writing));
    m_pendingMutation.reset();
    pending->open();
    written.dataOrThrow();
}

QCoro::Task<> MediaOutputCheckpoint::writeNextRevision(Json revision) {
    auto self = shared_from_this();
    const std::optional<Json> latest = co_await read();
    // The number comes from a fresh read of the journal, not from the revision's own field: 0 for
    // an empty journal, 5 after revision 4. Nothing is written if validate throws.
    const int number = latest ? (*latest)["revision"].get<int>() + 1 : 0;
    CheckpointRevisionRules::validate(revision, number, latest, m_downloadId, m_workspace);
    auto work = [state = m_stateDirectory, number, revision] {
        CheckpointJournalFiles::writeRevision(state, number, revision);
        return true;
    };
    co_await runOnWorker(std::move(work));
}

// `current` should be the latest revision, as its number plus one becomes the new number. Fields
// missing from `changes` are carried over unchanged.
QCoro::Task<> MediaOutputCheckpoint::advance(Json current, QString stage, Json changes) {
    Json next = copyWith(std::move(current), changes);
    next["stage"] = stage.toStdString();
    next["revision"] = next["revision"].get<int>() + 1;
    co_await append(std::move(next));
}

// The gate for most transitions: returns the latest revision if its stage is one of `stages`. A
// retired checkpoint is refused unless it was delivered.
QCoro::Task<Json> MediaOutputCheckpoint::required(std::set<QString> stages) {
    const std::optional<Json> latest = co_await read();
    if (!latest || !stages.count(stageOf(*latest)) ||
        (JsonLenient::isTrue(*latest, "retired") && stageOf(*latest) != QStringLiteral("delivered")))
        throw StateError(QStringLiteral("Invalid checkpoint transition"));
    co_return *latest;
}

// Compares the files in the workspace with recorded fingerprints and drops the reason for a
// mismatch.
QCoro::Task<bool> MediaOutputCheckpoint::matches(Json fingerprints) {
    const std::optional<QString> reason =
        co_await CheckpointFingerprints::mismatch(m_workspace, fingerprints);
    co_return !reason.has_value();
}

// Checks the sources still needed to go on: required assets of the working bundle, less those of
// finished items. `revision` need not be in the journal; restartDamagedEdit passes a changed copy
// to ask about the original sources.
QCoro::Task<bool> MediaOutputCheckpoint::requiredSourcesMatch(Json revision) {
    const MediaSourceBundle bundle = workingBundle(revision);
    const Json& sources = workingSources(revision);
    const bool independent = bundle.layout() == MediaSourceLayout::independent;
    Json requiredList = Json::array();
    for (const MediaSourceAsset& asset : bundle.assets()) {
        if (!bundle.requiresAsset(asset))
            continue;
        // A finished item no longer needs its source.
        if (independent) {
            const bool done = co_await itemDone(revision, asset.name);
            if (done)
                continue;
        }
        for (const Json& entry : sources) {
            if (jsonString(entry["name"]) == asset.name)
                requiredList.push_back(entry);
        }
    }
    // With nothing left to check, for instance when each item is finished and no sidecar is
    // required, the answer is yes.
    if (requiredList.empty())
        co_return true;
    co_return co_await matches(requiredList);
}

// A recorded result is not enough: its files must still match. An item whose output was damaged or
// removed therefore counts as unfinished again and can be redone.
QCoro::Task<bool> MediaOutputCheckpoint::itemDone(Json revision, QString item) {
    const std::string key = item.toStdString();
    if (!revision.contains("items") || !revision["items"].is_object() || !revision["items"].contains(key))
        co_return false;
    co_return co_await matches(revision["items"][key]["outputs"]);
}

QCoro::Task<std::optional<QString>> MediaOutputCheckpoint::deliveredMismatch(Json revision,
                                                                             QString destination) {
    const QString resolved = QFileInfo(destination).canonicalFilePath();
    if (resolved.isEmpty())
        co_return QStringLiteral("destination missing");
    if (resolved != jsonString(revision["destination"]))
        co_return QStringLiteral("destination moved");
    // The delivered files carry the outputs' fingerprints under their new names, paired by index:
    // "out.mp4" delivered as "Film.mp4" is looked up as "Film.mp4" with the digest of "out.mp4".
    // beginDelivery makes both lists equally long.
    Json delivered = Json::array();
    for (size_t i = 0; i < revision["outputs"].size(); ++i) {
        Json entry = revision["outputs"][i];
        entry["name"] = revision["names"][i];
        delivered.push_back(entry);
    }
    co_return co_await CheckpointFingerprints::mismatch(resolved, delivered);
}

// Writes revision 0 and refuses a workspace that already has a journal.
QCoro::Task<> MediaOutputCheckpoint::create(MediaSourceBundle bundle) {
    auto self = shared_from_this();
    const std::optional<Json> existing = co_await read();
    if (existing)
        throw StateError(QStringLiteral("Checkpoint already exists"));
    auto validate = [bundle, workspace = m_workspace] { return bundle.validateFiles(workspace); };
    co_await runOnWorker(std::move(validate));
    QStringList names;
    for (const MediaSourceAsset& asset : bundle.assets())
        names << asset.name;
    const Json sources = co_await CheckpointFingerprints::take(m_workspace, names);
    // `sources` is read in the order of `names`, which is that of the assets. A size other than
    // the bundle's means that the file changed since the bundle was made.
    for (qsizetype i = 0; i < bundle.assets().size(); ++i) {
        if (sources[size_t(i)]["bytes"].get<qint64>() != bundle.assets()[i].bytes)
            throw StateError(QStringLiteral("Source changed during checkpoint"));
    }
    const bool independent = bundle.layout() == MediaSourceLayout::independent;
    Json revision = Json::object();
    // The version tells which fields and rules apply: 1 for a plain bundle, 5 for an independent
    // one. Later steps move a plain one to 2, 3 or 4 and an edited independent one to 6.
    revision["version"] = independent ? 5 : 1;
    if (independent) {
        revision["items"] = Json::object();
        revision["activeItem"] = nullptr;
        revision["outcome"] = nullptr;
    }
    revision["downloadId"] = m_downloadId;
    revision["workspace"] = m_workspace.toStdString();
    revision["revision"] = 0;
    revision["stage"] = "sourceReady";
    revision["bundle"] = bundle.toJson();
    revision["sources"] = sources;
    revision["outputs"] = Json::array();
    revision["destination"] = nullptr;
    revision["names"] = Json::array();
    // True at first, as no tool has been started for this checkpoint yet.
    revision["writersStopped"] = true;
    co_await append(std::move(revision));
}

QCoro::Task<> MediaOutputCheckpoint::beginProcessing() {
    auto self = shared_from_this();
    std::set<QString> stages{QStringLiteral("sourceReady"), QStringLiteral("editReady"),
                             QStringLiteral("processing"), QStringLiteral("outputVerified")};
    const Json latest = co_await required(stages);
    // Verified output that is still intact must be reused and not produced again; processing
    // starts over only if it no longer matches.
    if (stageOf(latest) == QStringLiteral("outputVerified")) {
        const bool reusable = co_await matches(latest["outputs"]);
        if (reusable)
            throw StateError(QStringLiteral("Reuse the already verified output"));
    }
    const bool intact = co_await requiredSourcesMatch(latest);
    if (!intact)
        throw StateError(QStringLiteral("Source checkpoint is invalid"));
    Json changes = Json::object();
    changes["outputs"] = Json::array();
    // A version 1 revision has no "outcome" field, so none is added to it.
    if (latest["version"].get<int>() >= 2)
        changes["outcome"] = nullptr;
    // Recorded before this method returns, so that a caller who starts writers afterwards leaves a
    // trace: if the process dies, the journal still says that they may not have stopped.
    changes["writersStopped"] = false;
    co_await advance(latest, QStringLiteral("processing"), changes);
}

// Gives the working bundle without optional assets whose files are gone or changed. Required
// assets stay in unchecked; requiredSourcesMatch is the check for them.
QCoro::Task<MediaSourceBundle> MediaOutputCheckpoint::processingBundle() {
    auto self = shared_from_this();
    std::set<QString> stages{QStringLiteral("sourceReady"), QStringLiteral("editReady"),
                             QStringLiteral("processing"), QStringLiteral("outputVerified")};
    const Json latest = co_await required(stages);
    const MediaSourceBundle bundle = workingBundle(latest);
    const Json& sources = workingSources(latest);
    QList<MediaSourceAsset> assets;
    QSet<QString> kept;
    for (const MediaSourceAsset& asset : bundle.assets()) {
        bool keep = bundle.requiresAsset(asset);
        if (!keep) {
            for (const Json& entry : sources) {
                if (jsonString(entry["name"]) == asset.name)
                    keep = co_await matches(CheckpointFingerprints::listOf(entry));
            }
        }
        if (keep) {
            assets << asset;
            kept.insert(asset.name);
        }
    }
    // A track that points to a dropped asset has to go too, or the new bundle would refer to a
    // file it does not list.
    QList<MediaSelectedTrack> tracks;
    for (const MediaSelectedTrack& track : bundle.tracks()) {
        if (kept.contains(track.asset))
            tracks << track;
    }
    MediaSourceBundle::Options options;
    // Copied one by one: an option left out here would fall back to its default in the returned
    // bundle.
    options.chapters = bundle.chapters();
    options.contentRange = bundle.contentRange();
    options.excludedRanges = bundle.excludedRanges();
    options.schemaVersion = bundle.schemaVersion();
    options.splitChaptersAfterEdit = bundle.splitChaptersAfterEdit();
    options.subtitleWindows = bundle.subtitleWindows();
    co_return MediaSourceBundle(assets, bundle.layout(), bundle.request(), bundle.tags(), tracks, options);
}

// Shared by recordVerifiedBase and recordVerifiedOutputs. `base` marks a verified output that
// writers may still work on, so it is stored with writersStopped false; a final one is stored with
// true.
QCoro::Task<> MediaOutputCheckpoint::recordOutputs(QStringList names, MediaCheckpointOutcome outcome,
                                                   bool base) {
    auto self = shared_from_this();
    std::set<QString> stages{QStringLiteral("processing"), QStringLiteral("outputVerified")};
    const Json latest = co_await required(stages);
    const int version = latest["version"].get<int>();
    // Independent collections record one item at a time, and `base` plays no part there.
    if (version >= 5) {
        co_await recordIndependentOutput(latest, std::move(names), std::move(outcome));
        co_return;
    }
    // The outputs must come from the edited media, so a bundle that asks for a content edit needs
    // that edit recorded first.
    const MediaSourceBundle frozen = MediaSourceBundle::fromJson(latest["bundle"]);
    if (frozen.hasContentEdit() && (!latest.contains("editedBundle") || latest["editedBundle"].is_null()))
        throw StateError(QStringLiteral("Content editing has not completed"));
    const Json outcomeJson = outcome.toJson();
    const bool verified = stageOf(latest) == QStringLiteral("outputVerified");
    // A base may replace an earlier base while its writers are unsettled. A missing
    // "writersStopped" reads as true here and thus refuses.
    if (base && verified && (version < 3 || latest.value("writersStopped", true) != false))
        throw StateError(QStringLiteral("Verified output is already finalized"));
    // Recording the same final output twice is harmless: equal fingerprints and outcome return
    // without a new revision. A different result is refused, and so is a final record on top of a
    // base whose writers have not been confirmed stopped.
    if (!base && verified) {
        const Json fresh = co_await CheckpointFingerprints::take(m_workspace, names);
        if (JsonLenient::isTrue(latest, "writersStopped") && fresh.dump() == latest["outputs"].dump() &&
            outcomeJson.dump() == latest["outcome"].dump())
            co_return;
        throw StateError(QStringLiteral("Verified output cannot be replaced"));
    }
    const bool intact = co_await requiredSourcesMatch(latest);
    if (!intact)
        throw StateError(QStringLiteral("Source changed during processing"));
    const Json outputs = co_await CheckpointFingerprints::take(m_workspace, names);
    Json changes = Json::object();
    // A base moves versions below 4 to 3, and a final output moves 1 to 2. Others keep their
    // number: an edited checkpoint at 4 stays 4 either way.
    if (base && version < 4)
        changes["version"] = 3;
    else if (!base && version == 1)
        changes["version"] = 2;
    changes["outputs"] = outputs;
    changes["outcome"] = outcomeJson;
    changes["writersStopped"] = !base;
    co_await advance(latest, QStringLiteral("outputVerified"), changes);
}

// The base can be recorded again until confirmWritersStopped settles it.
QCoro::Task<> MediaOutputCheckpoint::recordVerifiedBase(QStringList names, MediaCheckpointOutcome outcome) {
    co_await recordOutputs(std::move(names), std::move(outcome), true);
}

QCoro::Task<> MediaOutputCheckpoint::recordVerifiedOutputs(QStringList names,
                                                           MediaCheckpointOutcome outcome) {
    co_await recordOutputs(std::move(names), std::move(outcome), false);
}

// Works at any stage and leaves the stage as it is. It adds no revision if the writers are already
// recorded as stopped, so it can be called again.
QCoro::Task<> MediaOutputCheckpoint::confirmWritersStopped() {
    auto self = shared_from_this();
    const std::optional<Json> latest = co_await read();
    if (!latest)
        throw StateError(QStringLiteral("Invalid checkpoint transition"));
    if (JsonLenient::isTrue(*latest, "writersStopped"))
        co_return;
    Json changes = Json::object();
    changes["writersStopped"] = true;
    co_await advance(*latest, stageOf(*latest), changes);
}

// A journal that cannot be read gives false: without proof, writers count as possibly still
// running.
QCoro::Task<bool> MediaOutputCheckpoint::writersConfirmedStopped() {
    try {
        const std::optional<Json> latest = co_await read();
        co_return latest&& JsonLenient::isTrue(*latest, "writersStopped");
    } catch (const std::exception&) {
        co_return false;
    }
}

// Records where the outputs go and under which names, before the caller delivers anything; recover
// then knows of a delivery cut short. It may be repeated while delivery is pending, with other
// names but with the same destination.
QCoro::Task<> MediaOutputCheckpoint::beginDelivery(QString destination, QStringList names) {
    auto self = shared_from_this();
    std::set<QString> stages{QStringLiteral("outputVerified"), QStringLiteral("deliveryPending")};
    const Json latest = co_await required(stages);
    // From version 3 on a verified output can be a base that is still being written. Version 1 and
    // 2 revisions skip this test.
    if (latest["version"].get<int>() >= 3 && !JsonLenient::isTrue(latest, "writersStopped"))
        throw StateError(QStringLiteral("Media writers must stop before delivery"));
    const QString resolved = resolvedOrThrow(destination);
    if (stageOf(latest) == QStringLiteral("deliveryPending") && resolved != jsonString(latest["destination"]))
        throw StateError(QStringLiteral("Pending delivery cannot change its destination authority"));
    // One name per output, all different: for two outputs, "a.mp4" twice gives one distinct name
    // and is refused, as the second file would land on the first.
    const QSet<QString> distinct(names.begin(), names.end());
    if (size_t(names.size()) != latest["outputs"].size() || distinct.size() != names.size() ||
        !std::all_of(names.begin(), names.end(), CheckpointFingerprints::isSafeName))
        throw StateError(QStringLiteral("Invalid delivery manifest"));
    // Checked again right before the handover, since the files may have changed after they were
    // verified.
    const bool unchanged = co_await matches(latest["outputs"]);
    if (!unchanged)
        throw StateError(QStringLiteral("Verified output changed"));
    Json changes = Json::object();
    changes["destination"] = resolved.toStdString();
    Json list = Json::array();
    for (const QString& name : names)
        list.push_back(name.toStdString());
    changes["names"] = list;
    co_await advance(latest, QStringLiteral("deliveryPending"), changes);
}

// The delivered files themselves are compared with the verified fingerprints, so "delivered" is
// not recorded on the caller's word alone.
QCoro::Task<> MediaOutputCheckpoint::confirmDelivered(QString destination) {
    auto self = shared_from_this();
    std::set<QString> stages{QStringLiteral("deliveryPending")};
    const Json latest = co_await required(stages);
    const std::optional<QString> reason = co_await deliveredMismatch(latest, destination);
    if (reason)
        throw StateError(QStringLiteral("Delivered files are missing or changed (") + *reason +
                         QLatin1Char(')'));
    co_await advance(latest, QStringLiteral("delivered"), Json::object());
}

QCoro::Task<QList<MediaCheckpointOutput>> MediaOutputCheckpoint::outputs(QString destination) {
    auto self = shared_from_this();
    std::set<QString> stages{QStringLiteral("outputVerified"), QStringLiteral("deliveryPending"),
                             QStringLiteral("delivered")};
    const Json latest = co_await required(stages);
    // Before beginDelivery the destination is null and any `destination` is accepted; afterwards
    // it must resolve to the recorded folder.
    if (latest.contains("destination") && !latest["destination"].is_null() &&
        QFileInfo(destination).canonicalFilePath() != jsonString(latest["destination"]))
        throw StateError(QStringLiteral("Destination authority does not match checkpoint"));
    QList<MediaCheckpointOutput> list;
    const Json& recorded = latest["outputs"];
    const Json& names = latest["names"];
    for (size_t i = 0; i < recorded.size(); ++i) {
        if (!recorded[i]["sha256"].is_string())
            throw JsonFieldTypeError(QStringLiteral("Output digest is not a text"));
        MediaCheckpointOutput output;
        output.name = jsonString(recorded[i]["name"]);
        output.bytes = recorded[i]["bytes"].get<qint64>();
        // "names" is empty until beginDelivery fills it, and then runs parallel to the outputs.
        if (!names.empty())
            output.deliveredName = jsonString(names[i]);
        list << output;
    }
    co_return list;
}

// None if the revision holds no outcome, as in a version 1 record. A stored one passes the checks
// of fromJson again.
QCoro::Task<std::optional<MediaCheckpointOutcome>> MediaOutputCheckpoint::outcome() {
    auto self = shared_from_this();
    std::set<QString> stages{QStringLiteral("outputVerified"), QStringLiteral("deliveryPending"),
                             QStringLiteral("delivered")};
    const Json latest = co_await required(stages);
    if (!latest.contains("outcome") || latest["outcome"].is_null())
        co_return std::nullopt;
    co_return MediaCheckpointOutcome::fromJson(latest["outcome"]);
}

// Decides what to do next without writing to the journal. The order of the tests matters: a
// retired checkpoint is settled before its files are looked at, and verified outputs are tried
// before sources.
QCoro::Task<MediaRecovery> MediaOutputCheckpoint::recover(QString destination) {
    auto self = shared_from_this();
    try {
        const std::optional<Json> latest = co_await read();
        if (!latest)
            co_return MediaRecovery::absent;
        const QString stage = stageOf(*latest);
        if (JsonLenient::isTrue(*latest, "retired") && stage != QStringLiteral("delivered"))
            co_return MediaRecovery::reacquireSources;
        // Intact outputs are enough to deliver, even if the sources are gone. Damaged ones fall
        // through to the next test, which asks whether the sources can produce them again.
        if (stage == QStringLiteral("outputVerified")) {
            const bool outputsIntact = co_await matches((*latest)["outputs"]);
            if (outputsIntact)
                co_return MediaRecovery::deliverVerifiedOutput;
        }
        if (CheckpointRevisionRules::isEarlyStage(stage) || stage == QStringLiteral("outputVerified")) {
            const bool sourcesIntact = co_await requiredSourcesMatch(*latest);
            co_return sourcesIntact ? MediaRecovery::processSources : MediaRecovery::reacquireSources;
        }
        // Some files may have been delivered and others not, so only the destination is compared
        // here. Sorting out the files is left to the caller.
        if (stage == QStringLiteral("deliveryPending")) {
            co_return QFileInfo(destination).canonicalFilePath() == jsonString((*latest)["destination"])
                ? MediaRecovery::reconcileDelivery
                : MediaRecovery::invalid;
        }
        if (stage == QStringLiteral("delivered")) {
            const std::optional<QString> reason = co_await deliveredMismatch(*latest, destination);
            co_return reason ? MediaRecovery::invalid : MediaRecovery::delivered;
        }
        co_return MediaRecovery::invalid;
    } catch (const FileSystemException&) {
    } catch (const DomainError&) {
    } catch (const nlohmann::json::exception&) {
    } catch (const std::out_of_range&) {
    } catch (const std::invalid_argument&) {
    }
    // An unreadable, malformed or inconsistent journal ends here as invalid. Exceptions of other
    // kinds pass on to the caller.
    co_return MediaRecovery::invalid;
}

// A delivered checkpoint does not count, even if it is retired. A read failure gives false.
QCoro::Task<bool> MediaOutputCheckpoint::recordsRetiredSources() {
    try {
        const std::optional<Json> latest = co_await read();
        co_return latest&& JsonLenient::isTrue(*latest, "retired") && stageOf(*latest) != QStringLiteral("delivered");
    } catch (const std::exception&) {
        co_return false;
    }
}

// Retired counts like delivered here, but in both cases the writers must be recorded as stopped. A
// read failure gives false.
QCoro::Task<bool> MediaOutputCheckpoint::recordsFinishedDelivery() {
    try {
        const std::optional<Json> latest = co_await read();
        co_return latest&& JsonLenient::isTrue(*latest, "writersStopped") &&
            (stageOf(*latest) == QStringLiteral("delivered") || JsonLenient::isTrue(*latest, "retired"));
    } catch (const std::exception&) {
        co_return false;
    }
}

// Puts an edited bundle in place of the acquired one for all later steps. The acquired bundle and
// its sources stay in the revision, so that restartDamagedEdit can go back to them.
QCoro::Task<> MediaOutputCheckpoint::recordEditedBundle(MediaSourceBundle edited) {
    auto self = shared_from_this();
    std::set<QString> stages{QStringLiteral("processing")};
    const Json latest = co_await required(stages);
    const MediaSourceBundle frozen = MediaSourceBundle::fromJson(latest["bundle"]);
    const bool independent = edited.layout() == MediaSourceLayout::independent;
    // The handoff needs an edit that was asked for and not yet recorded, a result with no edit
    // left to do, an independent layout exactly when chapters were to be split, and an unchanged
    // request. The writers must be settled, so confirmWritersStopped has to run after
    // beginProcessing and before this.
    const bool handoff = !JsonLenient::member(latest, "editedBundle") && frozen.hasContentEdit() &&
                         !edited.hasContentEdit() && frozen.splitChaptersAfterEdit() == independent &&
                         JsonLenient::isTrue(latest, "writersStopped") &&
                         frozen.request().toJson().dump() == edited.request().toJson().dump();
    const StateError invalid(QStringLiteral("Invalid content edit handoff"));
    if (!handoff)
        throw invalid;
    const bool intact = co_await requiredSourcesMatch(latest);
    if (!intact)
        throw invalid;
    auto validate = [edited, workspace = m_workspace] { return edited.validateFiles(workspace); };
    co_await runOnWorker(std::move(validate));
    QStringList names;
    for (const MediaSourceAsset& asset : edited.assets())
        names << asset.name;
    const Json editedSources = co_await CheckpointFingerprints::take(m_workspace, names);
    // Collects the names that edited media may not take: those of the acquired assets and those of
    // earlier edits given up as damaged. An edit written over the acquired media would leave
    // nothing to start again from.
    QSet<QString> acquired;
    for (const MediaSourceAsset& asset : frozen.assets())
        acquired.insert(asset.name);
    for (const Json& superseded : listOrEmpty(latest, "supersededEdits")) {
        for (const Json& entry : superseded)
            acquired.insert(jsonString(entry["name"]));
    }
    for (const MediaSourceAsset& asset : edited.assets()) {
        // Other roles, such as subtitles, may keep the name they were acquired under.
        if (asset.role == MediaAssetRole::media && acquired.contains(asset.name))
            throw StateError(QStringLiteral("Edit must not overwrite acquired media"));
    }
    Json changes = Json::object();
    // An edit with split chapters becomes an independent collection with no finished items; any
    // other edit stays a plain one with a single outcome.
    changes["version"] = independent ? 6 : 4;
    if (independent) {
        changes["items"] = Json::object();
        changes["activeItem"] = nullptr;
    }
    changes["outcome"] = nullptr;
    changes["editedBundle"] = edited.toJson();
    changes["editedSources"] = editedSources;
    changes["writersStopped"] = true;
    co_await advance(latest, QStringLiteral("editReady"), changes);
}

// Gives up a recorded edit whose files no longer match, so that it can be made again from the
// acquired sources. True means that a new revision was written; false means that there was nothing
// to restart or no way to do so.
QCoro::Task<bool> MediaOutputCheckpoint::restartDamagedEdit() {
    auto self = shared_from_this();
    const std::optional<Json> latest = co_await read();
    if (!latest || JsonLenient::isTrue(*latest, "retired") || !JsonLenient::member(*latest, "editedBundle"))
        co_return false;
    const QString stage = stageOf(*latest);
    if (stage != QStringLiteral("editReady") && stage != QStringLiteral("processing") &&
        stage != QStringLiteral("outputVerified"))
        co_return false;
    // An error rather than false: a writer that is still running could change the files while they
    // are being compared.
    if (!JsonLenient::isTrue(*latest, "writersStopped"))
        throw StateError(QStringLiteral("Content edit writers have not settled"));
    const bool editIntact = co_await requiredSourcesMatch(*latest);
    if (editIntact)
        co_return false;
    // With the final outputs intact, the damaged edit is not needed any more.
    if (stage == QStringLiteral("outputVerified")) {
        const bool outputsIntact = co_await matches((*latest)["outputs"]);
        if (outputsIntact)
            co_return false;
    }
    // With the edit blanked out in a copy, the same check now looks at the acquired sources. If
    // those are damaged too, a restart would have nothing to work from.
    Json withoutEdit = *latest;
    withoutEdit["editedBundle"] = nullptr;
    withoutEdit["editedSources"] = nullptr;
    const bool sourcesIntact = co_await requiredSourcesMatch(withoutEdit);
    if (!sourcesIntact)
        co_return false;
    // The names of the abandoned files are kept, and recordEditedBundle refuses them for the next
    // edit.
    Json superseded = listOrEmpty(*latest, "supersededEdits");
    superseded.push_back((*latest)["editedSources"]);
    Json changes = Json::object();
    changes["editedBundle"] = nullptr;
    changes["editedSources"] = nullptr;
    // Finished items belong to the chapters of the abandoned edit, so they are cleared with it.
    if ((*latest)["version"].get<int>() == 6) {
        changes["items"] = Json::object();
        changes["activeItem"] = nullptr;
    }
    changes["supersededEdits"] = superseded;
    changes["outputs"] = Json::array();
    changes["outcome"] = nullptr;
    changes["writersStopped"] = true;
    co_await advance(*latest, QStringLiteral("processing"), changes);
    co_return true;
}

// Marks one media file of an independent collection as being processed. Then come
// recordVerifiedOutputs and confirmWritersStopped, and after the last item
// finishIndependentOutputs.
QCoro::Task<> MediaOutputCheckpoint::beginIndependentItem(QString item) {
    auto self = shared_from_this();
    std::set<QString> stages{QStringLiteral("sourceReady"), QStringLiteral("processing"),
                             QStringLiteral("outputVerified")};
    const Json latest = co_await required(stages);
    const int version = latest["version"].get<int>();
    const MediaSourceBundle bundle = workingBundle(latest);
    // Only media assets are items; a sidecar's name is refused.
    bool known = false;
    for (const MediaSourceAsset& asset : bundle.assets())
        known = known || (asset.role == MediaAssetRole::media && asset.name == item);
    if (version < 5 || !JsonLenient::isTrue(latest, "writersStopped") || !known)
        throw StateError(QStringLiteral("Invalid independent item or unsettled writers"));
    const bool done = co_await itemDone(latest, item);
    if (done)
        throw StateError(QStringLiteral("Reuse the already verified independent item"));
    // Covers each unfinished item, not just this one: if another item's source is damaged, this
    // one does not start either.
    const bool intact = co_await requiredSourcesMatch(latest);
    if (!intact)
        throw StateError(QStringLiteral("Independent sources unavailable"));
    // "items" is left out of the changes, so the results recorded so far are carried over.
    Json changes = Json::object();
    changes["activeItem"] = item.toStdString();
    changes["writersStopped"] = false;
    changes["outputs"] = Json::array();
    changes["outcome"] = nullptr;
    co_await advance(latest, QStringLiteral("processing"), changes);
}

// Stores the result of the active item under its source name. The stage stays "processing" and
// writersStopped is not touched, so confirmWritersStopped is still needed before the next item.
QCoro::Task<> MediaOutputCheckpoint::recordIndependentOutput(Json latest, QStringList names,
                                                             MediaCheckpointOutcome outcome) {
    if (stageOf(latest) != QStringLiteral("processing") || !latest.contains("activeItem") ||
        !latest["activeItem"].is_string() || names.size() != 1)
        throw StateError(QStringLiteral("Independent verification needs an active item"));
    const std::string active = latest["activeItem"].get<std::string>();
    const Json outputs = co_await CheckpointFingerprints::take(m_workspace, names);
    Json result = Json::object();
    result["outputs"] = outputs;
    result["outcome"] = outcome.toJson();
    const Json& items = latest["items"];
    // The same result again is accepted without a new revision. A different one may replace it
    // only while the item's writers are unsettled.
    if (items.contains(active)) {
        if (items[active].dump() == result.dump())
            co_return;
        if (JsonLenient::isTrue(latest, "writersStopped"))
            throw StateError(QStringLiteral("Settled independent output cannot be replaced"));
    }
    Json source;
    for (const Json& entry : workingSources(latest)) {
        if (entry["name"] == active)
            source = entry;
    }
    // Stays false if the active item has no source entry, which ends in the same error as a
    // changed source.
    bool unchanged = false;
    if (source.is_object())
        unchanged = co_await matches(CheckpointFingerprints::listOf(source));
    if (!unchanged)
        throw StateError(QStringLiteral("Independent source changed"));
    Json changes = Json::object();
    Json updated = items;
    updated[active] = result;
    changes["items"] = updated;
    co_await advance(latest, QStringLiteral("processing"), changes);
}

// Joins the results of all items into one verified output set, which beginDelivery can then take
// like that of a plain bundle.
QCoro::Task<MediaCheckpointOutcome> MediaOutputCheckpoint::finishIndependentOutputs() {
    auto self = shared_from_this();
    std::set<QString> stages{QStringLiteral("processing"), QStringLiteral("sourceReady")};
    const Json latest = co_await required(stages);
    if (latest["version"].get<int>() < 5 || !JsonLenient::isTrue(latest, "writersStopped"))
        throw StateError(QStringLiteral("Independent writers must settle before finalizing"));
    const MediaSourceBundle bundle = workingBundle(latest);
    QSet<QString> media;
    QSet<QString> sidecars;
    for (const MediaSourceAsset& asset : bundle.assets()) {
        if (asset.role == MediaAssetRole::media)
            media.insert(asset.name);
        else if (bundle.requiresAsset(asset))
            sidecars.insert(asset.name);
    }
    Json manifest = Json::array();
    Json sidecarEntries = Json::array();
    std::optional<Json> firstOutcome;
    // The order of the sources sets the order of the manifest. With media A and B and a required
    // sidecar C, it holds A's outputs, B's outputs and then C.
    for (const Json& entry : workingSources(latest)) {
        const QString name = jsonString(entry["name"]);
        if (sidecars.contains(name))
            sidecarEntries.push_back(entry);
        if (!media.contains(name))
            continue;
        const bool done = co_await itemDone(latest, name);
        if (!done)
            throw StateError(QStringLiteral("Independent output set is incomplete"));
        const Json& result = latest["items"][name.toStdString()];
        for (const Json& output : result["outputs"])
            manifest.push_back(output);
        // The first media source's outcome stands for the whole collection; the others remain
        // under "items".
        if (!firstOutcome)
            firstOutcome = result["outcome"];
    }
    // Sidecars are delivered as they were acquired, so their source fingerprints serve as output
    // entries once the files have been checked.
    if (!sidecarEntries.empty()) {
        const bool intact = co_await matches(sidecarEntries);
        if (!intact)
            throw StateError(QStringLiteral("Required sidecar changed or disappeared"));
        for (const Json& entry : sidecarEntries)
            manifest.push_back(entry);
    }
    // Reached with no outcome if the working sources contain no media at all.
    if (!firstOutcome)
        throw StateError(QStringLiteral("Independent output set is incomplete"));
    Json changes = Json::object();
    changes["activeItem"] = nullptr;
    changes["outputs"] = manifest;
    changes["outcome"] = *firstOutcome;
    co_await advance(latest, QStringLiteral("outputVerified"), changes);
    co_return MediaCheckpointOutcome::fromJson(*firstOutcome);
}

// Lets a resumed run reuse an item: none means that it has no result or that its files no longer
// match, so it has to be processed again.
QCoro::Task<std::optional<MediaCheckpointOutcome>> MediaOutputCheckpoint::independentOutcome(QString item) {
    auto self = shared_from_this();
    std::set<QString> stages{QStringLiteral("sourceReady"), QStringLiteral("processing")};
    const Json latest = co_await required(stages);
    if (latest["version"].get<int>() < 5)
        throw StateError(QStringLiteral("Not an independent collection"));
    const bool done = co_await itemDone(latest, item);
    if (!done)
        co_return std::nullopt;
    co_return MediaCheckpointOutcome::fromJson(latest["items"][item.toStdString()]["outcome"]);
}

} // namespace korvel
