/*
 * Carries out the checks and the database steps of a Library Root change; the files themselves are
 * copied by the caller. beginChange either completes the change and answers nothing, or stores a
 * record at phase "copying" and answers the two folders to copy between, after which the caller
 * ends with finishCopy or abandonCopy. The record is one JSON setting: while it is not blank,
 * confirmRoot refuses and beginChange can only carry on the recorded move. Refusals are thrown as
 * AppException.
 */
#include "features/library/data/library_root_move.h"

#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/utils/json.h"
#include "features/library/data/library_root_service.h"
#include "features/library/domain/library_path_policy.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/settings/data/app_settings_queries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUuid>

namespace korvel {

namespace {

const QString kAssetsTable = QStringLiteral("physical_assets");

QString assetFile(const TableRow& asset)
{
    return QDir(asset.text(QStringLiteral("path"))).filePath(asset.text(QStringLiteral("filename")));
}

// Sets availability from what is on disk now, all rows in one transaction. QFileInfo::exists
// follows links, so an asset whose link points nowhere counts as missing.
void refreshRootAssetAvailability(DatabaseSession& s, const std::vector<TableRow>& assets)
{
    if (assets.empty())
        return;
    s.transaction([&] {
        for (const TableRow& asset : assets) {
            Companion change(AppSchema::table(kAssetsTable));
            change.set(QStringLiteral("availability"), QFileInfo::exists(assetFile(asset))
                                                           ? QStringLiteral("available")
                                                           : QStringLiteral("missing"));
            s.update(change, QStringLiteral("id = ?1"), {asset.value(QStringLiteral("id"))});
        }
    });
}

// With a current root of /data/lib this refuses /data/lib itself, /data/lib/new inside it and
// /data around it. An absent currentRoot or home drops that comparison.
void refuseUnsafeLibraryRoot(const std::optional<QString>& currentRoot, const QString& candidate,
                             const std::optional<QString>& home)
{
    const QString id = LibraryRootService::identity(candidate);
    if (QDir(id).isRoot())
        throw AppException::validation(QStringLiteral("Choose a folder instead of a drive or filesystem root"));
    if (home && LibraryRootService::identity(*home) == id)
        throw AppException::validation(QStringLiteral("Choose a folder inside your home directory, not home itself"));
    if (currentRoot &&
        (LibraryPathPolicy::isSameOrInside(*currentRoot, id) || LibraryPathPolicy::isStrictlyInside(id, *currentRoot)))
        throw AppException::validation(
            QStringLiteral("Choose a folder outside the current Library Root to avoid losing files"));
}

void verifyLibraryRootWritable(const QString& folder)
{
    // The result of mkpath is not looked at, since a folder that could not be made fails the
    // probe's open below just as an unwritable one does.
    QDir().mkpath(folder);
    const QString probe = QDir(folder).filePath(QStringLiteral(".dunvale-write-") +
                                                QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                                QStringLiteral(".tmp"));
    QFile file(probe);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(QByteArray(1, '\0')) == 1 && file.flush();
    // Read before close, because closing a QIODevice resets its error string.
    const QString error = file.errorString();
    file.close();
    QFile::remove(probe);
    if (!written)
        throw AppException::permission(QStringLiteral("Library Root is not writable: ") + error, folder);
}

void refuseWhileLibraryRecoveryPending(DatabaseSession& s)
{
    if (!s.rows(QStringLiteral("library_file_operations"), QStringLiteral("LIMIT 1")).empty())
        throw AppException::validation(QStringLiteral("Finish Library recovery before changing Library Root"));
}

QString requireLibraryRootCandidate(const QString& folder)
{
    if (folder.trimmed().isEmpty())
        throw AppException::validation(QStringLiteral("Choose a Library Root before continuing"));
    return LibraryPathPolicy::canonical(folder);
}

void writeRootMoveRecord(DatabaseSession& s, const QString& oldRoot, const QString& newRoot, const QString& phase)
{
    // finishPendingRootMove reads these names and phase words back, possibly in a later run of the
    // program, so both ends must change together.
    Json record = Json::object();
    record["oldRoot"] = oldRoot.toStdString();
    record["newRoot"] = newRoot.toStdString();
    record["phase"] = phase.toStdString();
    AppSettingsSql::setSetting(s, LibraryRootService::rootOperationKey, toQString(record.dump()));
}

void clearRootMoveRecord(DatabaseSession& s)
{
    AppSettingsSql::setSetting(s, LibraryRootService::rootOperationKey, QString());
}

bool isTerminalDownloadStatus(const QString& status)
{
    // A status not named here, an unknown one included, counts as active and can hold up a root
    // change.
    return status == QLatin1String("completed") || status == QLatin1String("failed") ||
           status == QLatin1String("cancelled");
}

bool libraryPathsIntersect(const QString& a, const QString& b)
{
    // True when the folders are the same or either holds the other: /data and /data/lib meet in
    // both orders.
    return LibraryPathPolicy::isSameOrInside(a, b) || LibraryPathPolicy::isStrictlyInside(b, a);
}

void refuseActiveLibraryDownloads(DatabaseSession& s, const QString& oldRoot, const QString& newRoot)
{
    for (const TableRow& row : DownloadSql::getAllDownloads(s)) {
        const QString savePath = row.text(QStringLiteral("save_path")).trimmed();
        if (isTerminalDownloadStatus(row.text(QStringLiteral("status"))) || savePath.isEmpty())
            continue;
        if (libraryPathsIntersect(savePath, oldRoot) || libraryPathsIntersect(savePath, newRoot))
            throw AppException::validation(
                QStringLiteral("Finish or cancel active downloads before changing the Library Root"));
    }
}

bool sameCopiedEntity(const QString& copy, const QString& original)
{
    // Decides whether a stored path may point at the copy. Both sides must exist, be no links and
    // be of one kind; for files the sizes are compared, not the content.
    const QFileInfo a(copy);
    const QFileInfo b(original);
    if (a.isSymLink() || b.isSymLink() || !a.exists() || !b.exists())
        return false;
    if (a.isFile() && b.isFile())
        return a.size() == b.size();
    return a.isDir() && b.isDir();
}

// The new place of a path inside the old root, none for a path outside it.
std::optional<QString> movedLibraryPath(const QString& path, const QString& oldRoot, const QString& newRoot)
{
    // With old root /a/lib and new root /b, /a/lib/Music becomes /b/Music, /a/lib becomes /b, and
    // /a/other gives ../other and has no new place. The slash in the second test keeps a folder
    // named ..mix inside the root from being taken for one outside.
    const QString relative = QDir(oldRoot).relativeFilePath(LibraryPathPolicy::canonical(path));
    if (relative == QLatin1String("..") || relative.startsWith(QLatin1String("../")))
        return std::nullopt;
    return relative == QLatin1String(".") ? newRoot : QDir(newRoot).filePath(relative);
}

// Gathers the rows first, with their disk checks, and then writes them in one transaction, which
// so holds no file access. A row stays as it is when its path lies outside the old root or its
// file has no matching copy.
void rewriteLibraryRootPaths(DatabaseSession& s, const QString& oldRoot, const QString& newRoot)
{
    std::vector<std::pair<qint64, QString>> downloads;
    for (const TableRow& row : s.rows(QStringLiteral("downloads"), QStringLiteral("WHERE is_vaulted = 0"))) {
        if (!isTerminalDownloadStatus(row.text(QStringLiteral("status"))))
            continue;
        const QString savePath = row.text(QStringLiteral("save_path"));
        const std::optional<QString> moved = movedLibraryPath(savePath, oldRoot, newRoot);
        // Without a filename the joined path is the folder itself, so two folders are compared
        // instead of two files.
        const QString file = row.optText(QStringLiteral("filename")).value_or(QString());
        if (moved && sameCopiedEntity(QDir(*moved).filePath(file), QDir(savePath).filePath(file)))
            downloads.emplace_back(row.integer(QStringLiteral("id")), *moved);
    }
    std::vector<std::pair<QString, QString>> assets;
    for (const TableRow& asset : s.rows(kAssetsTable)) {
        const QString folder = asset.text(QStringLiteral("path"));
        const std::optional<QString> moved = movedLibraryPath(folder, oldRoot, newRoot);
        const QString file = asset.text(QStringLiteral("filename"));
        if (moved && sameCopiedEntity(QDir(*moved).filePath(file), QDir(folder).filePath(file)))
            assets.emplace_back(asset.text(QStringLiteral("id")), *moved);
    }
    s.transaction([&] {
        for (const auto& [id, path] : downloads) {
            Companion change(AppSchema::table(QStringLiteral("downloads")));
            change.set(QStringLiteral("save_path"), path).set(QStringLiteral("updated_at"), s.now());
            // The status is tested again here, so a download that has left its terminal state
            // keeps its path.
            s.update(change, QStringLiteral("id = ?1 AND status IN ('completed', 'failed', 'cancelled')"), {id});
        }
        for (const auto& [id, path] : assets) {
            Companion change(AppSchema::table(kAssetsTable));
            change.set(QStringLiteral("path"), path).set(QStringLiteral("updated_at"), s.now());
            s.update(change, QStringLiteral("id = ?1"), {id});
        }
    });
}

void switchLibraryRoot(DatabaseSession& s, const QString& oldRoot, const QString& newRoot)
{
    // Checked again because a download may have started during the copy. The record is cleared as
    // the last step: a throw from an earlier one does not reach it, and the move stays pending.
    refuseActiveLibraryDownloads(s, oldRoot, newRoot);
    rewriteLibraryRootPaths(s, oldRoot, newRoot);
    AppSettingsSql::setSetting(s, LibraryRootService::confirmedRootKey, LibraryRootService::identity(newRoot));
    clearRootMoveRecord(s);
}

// The checks before a copy; a failure empties the record.
LibraryRootMove::CopyPlan prepareRecordedCopy(DatabaseSession& s, const QString& oldRoot, const QString& newRoot)
{
    // Holds back the exception until the record is emptied. Otherwise an unwritable target would
    // stay pending, and beginChange would accept no other folder.
    const Caught<void> ready = runCatchingSync([&] {
        refuseActiveLibraryDownloads(s, oldRoot, newRoot);
        QDir().mkpath(newRoot);
        verifyLibraryRootWritable(newRoot);
    });
    if (ready.isFailure()) {
        clearRootMoveRecord(s);
        std::rethrow_exception(ready.exceptionOrNull());
    }
    return {oldRoot, newRoot};
}

// Decides from the record and the disk how to go on. While the old root is still a folder, the
// copy is made again, whichever phase was reached. Once it is gone, the switch needs phase
// "copied", which is written only after a copy, and the new root in place. Otherwise the record is
// emptied and the call throws.
std::optional<LibraryRootMove::CopyPlan> finishPendingRootMove(DatabaseSession& s, const QString& target)
{
    const QString pendingError = QStringLiteral("Finish the pending Library Root recovery first");
    const Json record = parseJsonLenient(AppSettingsSql::getSetting(s, LibraryRootService::rootOperationKey).value_or(QString()).toUtf8());
    if (!record.is_object() || !record.contains("oldRoot") || !record.contains("newRoot") ||
        !record["oldRoot"].is_string() || !record["newRoot"].is_string())
        throw AppException::validation(pendingError);
    const QString oldRoot = toQString(record["oldRoot"].get<std::string>());
    const QString newRoot = toQString(record["newRoot"].get<std::string>());
    // The record names one pair of folders, so another target is refused and the record kept.
    if (LibraryRootService::identity(newRoot) != LibraryRootService::identity(target))
        throw AppException::validation(pendingError);
    refuseUnsafeLibraryRoot(oldRoot, newRoot, std::nullopt);
    const QString phase = record.value("phase", Json()).is_string() ? toQString(record["phase"].get<std::string>())
                                                                     : QString();
    if (phase != QLatin1String("copying") && phase != QLatin1String("copied"))
        throw AppException::validation(QStringLiteral("The pending Library copy state is invalid"));
    // A refusal thrown here leaves the record in place, while the same check inside
    // prepareRecordedCopy would empty it.
    refuseActiveLibraryDownloads(s, oldRoot, newRoot);
    if (QFileInfo(oldRoot).isDir()) {
        QDir().mkpath(newRoot);
        verifyLibraryRootWritable(newRoot);
        return prepareRecordedCopy(s, oldRoot, newRoot);
    }
    if (phase == QLatin1String("copied") && QFileInfo(newRoot).isDir()) {
        verifyLibraryRootWritable(newRoot);
        switchLibraryRoot(s, oldRoot, newRoot);
        return std::nullopt;
    }
    clearRootMoveRecord(s);
    throw AppException::storage(
        QStringLiteral("The current Library Root is unavailable. The incomplete copy was kept."), oldRoot);
}

} // namespace

bool LibraryRootMove::isPending(DatabaseSession& s)
{
    return !AppSettingsSql::getSetting(s, LibraryRootService::rootOperationKey).value_or(QString()).trimmed().isEmpty();
}

void LibraryRootMove::restoreDetachedAssets(DatabaseSession& s)
{
    // Reads detached rows alone; once they are marked available or missing, a later call does not
    // touch them.
    refreshRootAssetAvailability(s, s.rows(kAssetsTable, QStringLiteral("WHERE availability = 'detached'")));
}

void LibraryRootMove::confirmRoot(DatabaseSession& s, const QString& folder, const std::optional<QString>& home)
{
    const QString candidate = requireLibraryRootCandidate(folder);
    refuseUnsafeLibraryRoot(std::nullopt, candidate, home);
    LibraryPathPolicy::ensureCollectionDirectory(candidate);
    if (isPending(s))
        throw AppException::validation(QStringLiteral("Finish the pending Library Root recovery first"));
    const std::optional<QString> stored = AppSettingsSql::getSetting(s, LibraryRootService::confirmedRootKey);
    // Confirming the stored root again passes even with Collections present; a different root
    // passes here only while there are none.
    if (stored && *stored != LibraryRootService::identity(candidate) &&
        !s.rows(QStringLiteral("library_collections"), QStringLiteral("LIMIT 1")).empty())
        throw AppException::validation(QStringLiteral("Library Root cannot change while Collections exist"));
    refuseWhileLibraryRecoveryPending(s);
    // Follows the refusals above because it creates the folder when there is none.
    verifyLibraryRootWritable(candidate);
    AppSettingsSql::setSetting(s, LibraryRootService::confirmedRootKey, LibraryRootService::identity(candidate));
}

std::optional<LibraryRootMove::CopyPlan> LibraryRootMove::beginChange(DatabaseSession& s, bool copy,
                                                                       const QString& folder,
                                                                       const std::optional<QString>& home)
{
    const std::optional<QString> current = AppSettingsSql::getSetting(s, LibraryRootService::confirmedRootKey);
    const QString target = requireLibraryRootCandidate(folder);
    refuseUnsafeLibraryRoot(current, target, home);
    // A pending move comes before the choices below, so the copy argument has no effect on it.
    if (isPending(s))
        return finishPendingRootMove(s, target);
    if (!current) {
        confirmRoot(s, target, home);
        return std::nullopt;
    }
    refuseWhileLibraryRecoveryPending(s);
    if (copy) {
        if (!QFileInfo(*current).isDir())
            throw AppException::storage(QStringLiteral("The current Library Root is unavailable"), *current);
        // Hidden and system entries count too, and a folder that does not exist yet passes as
        // empty. A resumed copy skips this test, as its target may already hold part of the files.
        if (!QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            throw AppException::validation(QStringLiteral("Choose an empty folder when moving the Library"));
        // Stored before the copy starts, so a stop during the copy leaves the move on record.
        writeRootMoveRecord(s, *current, target, QStringLiteral("copying"));
        return prepareRecordedCopy(s, *current, target);
    }
    QDir().mkpath(target);
    verifyLibraryRootWritable(target);
    // Without a copy the old assets keep their rows and paths; their availability alone is looked
    // up anew.
    std::vector<TableRow> oldAssets;
    for (const TableRow& asset : s.rows(kAssetsTable))
        if (LibraryPathPolicy::isSameOrInside(*current, assetFile(asset)))
            oldAssets.push_back(asset);
    refreshRootAssetAvailability(s, oldAssets);
    AppSettingsSql::setSetting(s, LibraryRootService::confirmedRootKey, LibraryRootService::identity(target));
    clearRootMoveRecord(s);
    return std::nullopt;
}

void LibraryRootMove::finishCopy(DatabaseSession& s, const CopyPlan& plan)
{
    // From here on, a move stopped before the switch can be completed even if the old root has
    // gone.
    writeRootMoveRecord(s, plan.oldRoot, plan.newRoot, QStringLiteral("copied"));
    switchLibraryRoot(s, plan.oldRoot, plan.newRoot);
}

void LibraryRootMove::abandonCopy(DatabaseSession& s) { clearRootMoveRecord(s); }

} // namespace korvel
