/*
 * Moves or renames files on disk and keeps the database in step with them, one row at a time. For
 * each id, readMovableRow filters out rows that must not be touched, the caller picks a free
 * target name, and relocateAndRecord moves the file and then writes the new location. If that
 * write fails, the file is moved back, so disk and record agree again unless the way back fails
 * too. Failures end up as lines in the BatchResult instead of exceptions, which lets the loop go
 * on with the next id.
 */
#include "features/download_runtime/data/files/batch_file_operations_service.h"

#include "core/database/app_database.h"
#include "core/database/database_session.h"
#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/utils/files/file_publication.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"
#include "features/download_model/domain/entities/download_status.h"
#include "features/download_model/domain/entities/sorting_rule.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/download_runtime/data/download_store/download_vault_reservations.h"
#include "features/download_runtime/data/download_store/media_queries.h"
#include "features/media_types/domain/vault_download_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace korvel {

namespace {

struct Row {
    QString filename;
    QString savePath;
    QString status;
    QString title;
    QString uploader;
    QString uploadDate;
    // Not a column: readRow fills it from the reservation check.
    bool vaultReserved = false;
};

// Reads the row and its reservation in one database run. An empty result means the row no longer
// exists, whereas a failed read throws, and readMovableRow reports the two differently.
QCoro::Task<std::optional<Row>> readRow(AppDatabase& database, qint64 id, std::shared_ptr<VaultReservationCheck> reservations)
{
    auto reading = database.run([id, reservations = std::move(reservations)](DatabaseSession& session) -> std::optional<Row> {
        const auto row = DownloadSql::getDownloadById(session, id);
        if (!row)
            return std::nullopt;
        Row result{row->text(QStringLiteral("filename")),
                   row->text(QStringLiteral("save_path")),
                   row->text(QStringLiteral("status")),
                   row->optText(QStringLiteral("title")).value_or(QString()),
                   row->optText(QStringLiteral("uploader")).value_or(QString()),
                   row->optText(QStringLiteral("upload_date")).value_or(QString())};
        try {
            result.vaultReserved = reservations->holds(session, id);
        } catch (...) {
            // A reservation that cannot be read counts as bound.
            result.vaultReserved = true;
        }
        return result;
    });
    co_return co_await std::move(reading);
}

// Either sign is enough: a path that looks like the inbox, or a reservation held for a row whose
// path doesn't show it.
bool isVaultBound(const Row& row)
{
    return VaultDownloadDestination::looksLikeInboxPath(row.savePath) || row.vaultReserved;
}

// A row whose download still runs or waits for a slot owns its future path.
bool isInProgress(const QString& status) { return DownloadStatusX::isActive(DownloadStatusX::fromDbString(status)); }

// Cuts at the last dot: "a.tar.gz" gives "a.tar", and a name without a dot comes back whole. A
// name such as ".profile" has an empty stem.
QString stemOf(const QString& filename)
{
    const QStringList parts = filename.split(QLatin1Char('.'));
    return parts.size() < 2 ? filename : parts.mid(0, parts.size() - 1).join(QLatin1Char('.'));
}

// The counterpart of stemOf, dot included: "a.tar.gz" gives ".gz", and a name without a dot gives
// nothing. Stem and extension joined always yield the old name, which the numbering of taken names
// relies on.
QString extensionOf(const QString& filename)
{
    const QStringList parts = filename.split(QLatin1Char('.'));
    return parts.size() < 2 ? QString() : QLatin1Char('.') + parts.last();
}

// Turns a pattern's text into a single path component: "a/b:  c " becomes "a_b_ c". The result can
// be empty, or "." or "..", so renameFiles checks for those afterwards.
QString cleanStem(const QString& stem)
{
    static const QRegularExpression unsafe(QStringLiteral("[<>:\"/\\\\|?*]"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString text = stem;
    text.replace(unsafe, QStringLiteral("_"));
    text.replace(spaces, QStringLiteral(" "));
    return text.trimmed();
}

// QFileInfo::exists follows links and answers false for a dangling one. The extra test makes such
// a link count as a taken name.
bool exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Moves without ever replacing a file; across volumes through a copy whose
// length is checked before the source is removed.
QCoro::Task<> relocateFile(QString from, QString to)
{
    auto moving = publishFileWithoutReplacement(from, to);
    const Caught<void> moved = co_await caught(std::move(moving));
    if (moved.isSuccess())
        co_return;
    const std::optional<FileSystemException> failure = errorAs<FileSystemException>(moved.exceptionOrNull());
    // The copy below is meant for a move between volumes alone. Any other failure goes to the
    // caller unchanged, with the source still in place.
    if (!failure || failure->osError().code != kErrorNotSameDevice)
        std::rethrow_exception(moved.exceptionOrNull());
    // The copy is written beside the target, so publishing it afterwards stays within one volume.
    const QString temporary = to + QStringLiteral(".korvel-move");
    auto copying = [from, temporary] {
        // QFile::copy refuses to overwrite, so a leftover from an interrupted move would block
        // this one.
        QFile::remove(temporary);
        if (!QFile::copy(from, temporary))
            throw FileSystemException(QStringLiteral("Copy failed"), temporary, osErrorFromErrno("copy", errno));
        if (QFileInfo(temporary).size() != QFileInfo(from).size()) {
            QFile::remove(temporary);
            throw FileSystemException(QStringLiteral("Incomplete copy"), temporary, OsError{});
        }
        return true;
    };
    auto copy = runOnWorker(std::move(copying));
    co_await std::move(copy);
    // The copy ran for a while and another file may have taken the target name meanwhile, so this
    // step also refuses to replace. On failure the temporary goes and the original is untouched.
    const Caught<void> published = co_await caught(publishFileWithoutReplacement(temporary, to));
    if (published.isFailure()) {
        QFile::remove(temporary);
        std::rethrow_exception(published.exceptionOrNull());
    }
    // Removed last, so the original exists until the target holds the full copy.
    if (!QFile::remove(from))
        throw FileSystemException(QStringLiteral("Cannot remove the original"), from, osErrorFromErrno("unlink", errno));
}

// Updates the download and its media asset through one statement call in one database run, so
// callers needn't keep the two in step.
QCoro::Task<> updateLocation(AppDatabase& database, qint64 id, QString filename, QString savePath)
{
    auto updating = database.run([id, filename, savePath](DatabaseSession& session) {
        MediaSql::updateDownloadAndMediaAssetLocation(session, id, filename, savePath);
        return true;
    });
    co_await std::move(updating);
}

void fail(BatchResult& result, const QString& line)
{
    result.errors << line;
    ++result.failed;
}

// What became of one relocation: the error that failed it, and the error of
// moving the file back when it had been moved.
struct Relocation {
    // Null means that the move and the record both went through; the callers test this field for
    // success.
    std::exception_ptr error;
    // Stays null when the file went back and also when there was no file to move.
    std::exception_ptr rollbackError;
};

// Moves the file from `from` to `to` when there is one to move, then records
// the row's new place; a failed record moves the file back.
QCoro::Task<Relocation> relocateAndRecord(AppDatabase& database, qint64 id, std::optional<QString> from, QString to,
                                          QString filename, QString savePath)
{
    // Without a source only the record changes. A failed move returns before the database is
    // touched, so the row still names the old place.
    if (from) {
        auto relocating = relocateFile(*from, to);
        const Caught<void> relocated = co_await caught(std::move(relocating));
        if (relocated.isFailure())
            co_return Relocation{relocated.exceptionOrNull(), nullptr};
    }
    auto updating = updateLocation(database, id, filename, savePath);
    const Caught<void> updated = co_await caught(std::move(updating));
    if (updated.isSuccess())
        co_return Relocation{};
    // The error of the failed record is kept apart from that of the way back, since the first is
    // the cause and the second tells where the file now lies.
    Relocation outcome{updated.exceptionOrNull(), nullptr};
    if (from) {
        auto back = relocateFile(to, *from);
        const Caught<void> returned = co_await caught(std::move(back));
        outcome.rollbackError = returned.exceptionOrNull();
    }
    co_return outcome;
}

// Records a failed relocation: the rollback's failure first, when it had one.
void failRelocation(BatchResult& result, const QString& prefix, const Relocation& relocation)
{
    // This line is added without raising the failure count, so one failed row can leave two lines
    // in errors while failed grows by one.
    if (relocation.rollbackError)
        result.errors << prefix + QStringLiteral(" rollback failed: ") + errorText(relocation.rollbackError);
    fail(result, prefix + QStringLiteral(": ") + errorText(relocation.error));
}

// The row a move or rename may act on: none, with the reason recorded, when
// it can't be read, is gone, belongs to the vault or is still in progress.
QCoro::Task<std::optional<Row>> readMovableRow(AppDatabase& database, qint64 id, QString prefix, BatchResult& result,
                                               std::shared_ptr<VaultReservationCheck> reservations)
{
    const Caught<std::optional<Row>> read = co_await caught(readRow(database, id, std::move(reservations)));
    // A failed read and a missing row both become an empty row here; the branches below look at
    // the read itself to tell them apart.
    std::optional<Row> row = read.dataOrNull().value_or(std::nullopt);
    if (read.isFailure()) {
        fail(result, prefix + QStringLiteral(": ") + errorText(read.exceptionOrNull()));
    } else if (!row) {
        fail(result, QStringLiteral("Download #%1 not found").arg(id));
    } else if (isVaultBound(*row)) {
        fail(result, prefix + QStringLiteral(": vault_bound_operation_unsupported"));
        // Resetting the row is what refuses it: the callers skip an id when they get nothing back,
        // and the reason is already in the result.
        row.reset();
    } else if (isInProgress(row->status)) {
        fail(result, prefix + QStringLiteral(": download_in_progress"));
        row.reset();
    }
    co_return row;
}

} // namespace

QString BatchResult::toString() const
{
    return QStringLiteral("BatchResult(succeeded: %1, failed: %2)").arg(succeeded).arg(failed);
}

// Fills the four placeholders and leaves the extension out. A missing title falls back to the
// current stem and a missing uploader to "unknown", while a missing date becomes empty text.
QString BatchFileOperationsService::applyPattern(const QString& pattern, const QString& filename, int position,
                                                 const QString& title, const QString& uploadDate,
                                                 const QString& uploader)
{
    QString date;
    // Eight characters are taken as year, month and day: "20240131" becomes "2024-01-31". Any
    // other length leaves the date empty.
    if (uploadDate.size() == 8)
        date = uploadDate.left(4) + QLatin1Char('-') + uploadDate.mid(4, 2) + QLatin1Char('-') + uploadDate.mid(6, 2);
    QString result = pattern;
    result.replace(QStringLiteral("{title}"), title.isEmpty() ? stemOf(filename) : title);
    result.replace(QStringLiteral("{uploader}"), uploader.isEmpty() ? QStringLiteral("unknown") : uploader);
    result.replace(QStringLiteral("{date}"), date);
    result.replace(QStringLiteral("{index}"), QString::number(position));
    return result;
}

QCoro::Task<BatchResult> BatchFileOperationsService::moveFiles(QList<qint64> downloadIds, QString targetFolder,
                                                               AppDatabase& database, std::shared_ptr<VaultReservationCheck> reservations)
{
    QDir().mkpath(targetFolder);
    BatchResult result;
    for (const qint64 id : downloadIds) {
        const QString prefix = QStringLiteral("Move #%1").arg(id);
        auto reading = readMovableRow(database, id, prefix, result, reservations);
        const std::optional<Row> row = co_await std::move(reading);
        if (!row)
            continue;
        QString filename = row->filename;
        // Stays empty when no file has to move, which tells relocateAndRecord to change the record
        // alone.
        std::optional<QString> source;
        QString candidate;
        // Rows in other states that got this far, neither active nor completed, are not expected
        // to have a finished file. They just get the new folder as their save path.
        if (row->status == QLatin1String("completed")) {
            const QString stored = QDir(row->savePath).filePath(row->filename);
            if (!exists(stored)) {
                fail(result, prefix + QStringLiteral(": source file not found"));
                continue;
            }
            candidate = QDir(targetFolder).filePath(filename);
            // When the target folder is the one the file is already in, the file would collide
            // with itself and be renamed to "(2)". Skipping the search keeps its name and leaves
            // the source empty.
            if (QDir::cleanPath(candidate) != QDir::cleanPath(stored)) {
                // With "clip.mp4" and "clip (2).mp4" taken, the third try gives "clip (3).mp4".
                // The stem comes from the row's own name on each pass, so the numbers don't pile
                // up.
                for (int n = 2; exists(candidate); ++n) {
                    filename = QStringLiteral("%1 (%2)%3").arg(stemOf(row->filename)).arg(n).arg(extensionOf(row->filename));
                    candidate = QDir(targetFolder).filePath(filename);
                }
                source = stored;
            }
        }
        auto relocating = relocateAndRecord(database, id, source, candidate, filename, targetFolder);
        const Relocation relocation = co_await std::move(relocating);
        if (!relocation.error) {
            ++result.succeeded;
            continue;
        }
        failRelocation(result, prefix, relocation);
    }
    co_return result;
}

QCoro::Task<BatchResult> BatchFileOperationsService::renameFiles(QList<qint64> downloadIds, QString pattern,
                                                                 AppDatabase& database, std::shared_ptr<VaultReservationCheck> reservations)
{
    BatchResult result;
    // Paths handed out earlier in this batch. Rows without a finished file leave nothing on disk,
    // so exists alone would let two of them get the same name.
    QSet<QString> claimed;
    for (qsizetype index = 0; index < downloadIds.size(); ++index) {
        const qint64 id = downloadIds[index];
        const QString prefix = QStringLiteral("Rename #%1").arg(id);
        auto reading = readMovableRow(database, id, prefix, result, reservations);
        const std::optional<Row> row = co_await std::move(reading);
        if (!row)
            continue;
        // The position counts the place in the given list, from 1, and skipped rows use up their
        // number: if the second of three ids fails, the third still gets 3.
        const QString stem = cleanStem(applyPattern(pattern, row->filename, int(index + 1), row->title,
                                                    row->uploadDate, row->uploader));
        // Happens for instance with the pattern "{date}" on a row without an eight-character
        // upload date.
        if (stem.isEmpty()) {
            fail(result, prefix + QStringLiteral(": pattern produced empty filename"));
            continue;
        }
        // Taken from the old name and added back after cleaning, so a pattern can't change the
        // file type.
        const QString extension = extensionOf(row->filename);
        // Cleaning removed separators; "." and ".." would still name a folder.
        if (!SortingRule::containedFileName(stem + extension) || stem == QLatin1String(".")
            || stem == QLatin1String("..")) {
            fail(result, prefix + QStringLiteral(": pattern produced an unsafe filename"));
            continue;
        }
        const QString source = QDir(row->savePath).filePath(row->filename);
        QString newName = stem + extension;
        QString candidate = QDir(row->savePath).filePath(newName);
        // The row's own current path is accepted although the file exists there, so a row whose
        // name already fits the pattern keeps it.
        const auto accepted = [&](const QString& path) {
            return QDir::cleanPath(path) == QDir::cleanPath(source) || (!claimed.contains(path) && !exists(path));
        };
        for (int n = 2; !accepted(candidate); ++n) {
            newName = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension);
            candidate = QDir(row->savePath).filePath(newName);
        }
        // Claimed before the move is tried; the failure paths below give the name back when no
        // file ended up under it.
        claimed.insert(candidate);
        // An unchanged name counts as a success without touching disk or database, and this is
        // decided before the source file is looked for.
        if (newName == row->filename) {
            ++result.succeeded;
            continue;
        }
        // For a row that isn't completed there is no file to rename, so only the record gets the
        // new name.
        const bool completed = row->status == QLatin1String("completed");
        if (completed && !exists(source)) {
            claimed.remove(candidate);
            fail(result, prefix + QStringLiteral(": source file not found"));
            continue;
        }
        auto relocating = relocateAndRecord(database, id, completed ? std::optional<QString>(source) : std::nullopt,
                                            candidate, newName, row->savePath);
        const Relocation relocation = co_await std::move(relocating);
        if (!relocation.error) {
            ++result.succeeded;
            continue;
        }
        // A file that could not be moved back still holds the new name.
        if (!relocation.rollbackError)
            claimed.remove(candidate);
        failRelocation(result, prefix, relocation);
    }
    co_return result;
}

} // namespace korvel
