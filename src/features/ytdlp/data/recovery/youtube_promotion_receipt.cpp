/*
 * Moves a download's finished files from the workspace into the destination folder under the guard
 * of a small JSON journal. The journal goes to a temporary name and is then renamed, so a reader
 * may meet either file or both; readCompleting settles these cases, and both write and finish go
 * through it. The journal has to be written before reconcile can do anything, and reconcile may be
 * repeated because it skips files that already arrived. The public coroutines run the blocking
 * work on a worker and turn FileSystemException into false or no value.
 */
#include "features/ytdlp/data/recovery/youtube_promotion_receipt.h"

#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"
#include "core/utils/json_fields.h"
#include "features/ytdlp/data/recovery/recovery_files.h"

#include <QDir>
#include <QSet>
#include <limits>

namespace korvel {

namespace {

using Receipt = YouTubePromotionReceipt;
using Entry = YouTubePromotionEntry;

// These bytes are both what is stored and what sameReceipt compares. The replace handler makes
// dump substitute invalid UTF-8 instead of throwing.
QByteArray encode(const Receipt& receipt) {
    return QByteArray::fromStdString(receipt.toJson().dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Equality of the serialized form, so the order of the entries counts: the same two files listed
// the other way round make a different receipt.
bool sameReceipt(const Receipt& a, const Receipt& b) {
    return encode(a) == encode(b);
}

// All or nothing: one missing field, wrong type or bad entry rejects the whole receipt. None does
// not tell an absent file from a bad one, so callers that care must test existence themselves.
std::optional<Receipt> readFile(const QString& path, const QString& workspace) {
    const auto bytes = RecoveryFiles::readWithin(path, Receipt::maxBytes);
    if (!bytes)
        return std::nullopt;
    const Json json = parseJsonLenient(*bytes);
    if (!json.is_object())
        return std::nullopt;
    const auto schema = JsonLenient::optionalInteger(json, "schemaVersion");
    const auto operationId = JsonLenient::optionalInteger(json, "operationId");
    const auto directory = JsonLenient::optionalText(json, "tempDirectory");
    const auto output = JsonLenient::optionalText(json, "outputDirectory");
    const Json* entries = JsonLenient::optionalArray(json, "entries");
    const auto usedHls = JsonLenient::optionalBool(json, "usedHlsFallback");
    const auto hlsVideo = JsonLenient::optionalBool(json, "hlsVideoFallback");
    // An absent schemaVersion is rejected too, since an empty optional compares unequal to 1.
    if (schema != 1 || !operationId || !directory || !output || !entries || !usedHls || !hlsVideo)
        return std::nullopt;
    Receipt receipt{*operationId, *directory, *output, {}, *usedHls, *hlsVideo};
    // The receipt names the workspace it was written for, so one that ended up in another folder
    // is not acted on there.
    if (!RecoveryFiles::samePath(receipt.tempDirectory, workspace) || receipt.outputDirectory.isEmpty())
        return std::nullopt;
    for (const Json& element : *entries) {
        const auto entry = Entry::tryFromJson(element);
        if (!entry)
            return std::nullopt;
        receipt.entries << *entry;
    }
    return receipt.isValid() ? std::optional<Receipt>(receipt) : std::nullopt;
}

QString mainPathOf(const QString& workspace) {
    return QDir(workspace).filePath(Receipt::fileName);
}

QString temporaryPathOf(const QString& workspace) {
    return QDir(workspace).filePath(Receipt::temporaryName);
}

// Throws FileSystemException.
std::optional<Receipt> readCompleting(const QString& workspace) {
    // Main alone is returned, a temporary alone is renamed to main, and both together are accepted
    // only when they agree. With neither there the result is none.
    const QString mainPath = mainPathOf(workspace);
    const QString temporaryPath = temporaryPathOf(workspace);
    // Existence is kept apart from parsing. If an unreadable main file counted as missing, the
    // temporary would be renamed over it below.
    const bool hasMain = RecoveryFiles::exists(mainPath);
    const bool hasTemporary = RecoveryFiles::exists(temporaryPath);
    const std::optional<Receipt> main = hasMain ? readFile(mainPath, workspace) : std::nullopt;
    if (hasMain && !main)
        return std::nullopt;
    if (!hasTemporary)
        return main;
    const std::optional<Receipt> staged = readFile(temporaryPath, workspace);
    if (!staged)
        return std::nullopt;
    if (!hasMain) {
        try {
            renameFileDurably(temporaryPath, mainPath);
            return staged;
        } catch (const FileSystemException&) {
            // A failed rename does not prove that the main file is missing, so it is read again
            // and accepted only if it equals the staged receipt.
            const auto current = readFile(mainPath, workspace);
            return current && sameReceipt(*current, *staged) ? current : std::nullopt;
        }
    }
    if (!sameReceipt(*main, *staged))
        return std::nullopt;
    // The temporary is redundant now. If it cannot be deleted, the next read takes this same path
    // again.
    RecoveryFiles::removeQuietly(temporaryPath);
    return main;
}

std::optional<Receipt> readAbsorbing(const QString& workspace) {
    try {
        return readCompleting(workspace);
    } catch (const FileSystemException&) {
        return std::nullopt;
    }
}

bool hasReceiptFiles(const QString& workspace) {
    return RecoveryFiles::exists(mainPathOf(workspace)) || RecoveryFiles::exists(temporaryPathOf(workspace));
}

// Writing the same receipt twice succeeds without touching the file again, while a different
// receipt already in place gives false. File errors outside the rename reach the caller as
// exceptions.
bool write(const Receipt& receipt, const QString& workspace) {
    if (!receipt.isValid())
        return false;
    const QByteArray bytes = encode(receipt);
    // readFile applies the same limit, so a larger receipt is refused here, before anything is
    // moved on the strength of it.
    if (bytes.size() > Receipt::maxBytes)
        return false;
    if (const auto existing = readCompleting(workspace))
        return sameReceipt(*existing, receipt);
    if (hasReceiptFiles(workspace))
        return false; // an unreadable receipt is never overwritten
    writeFileDurably(temporaryPathOf(workspace), bytes);
    try {
        renameFileDurably(temporaryPathOf(workspace), mainPathOf(workspace));
    } catch (const FileSystemException&) {
        const auto stored = readCompleting(workspace);
        return stored && sameReceipt(*stored, receipt);
    }
    return true;
}

// Carries out the journal entry by entry and can be repeated after a stop at any entry. The
// receipt itself is left in place, so a later call with the same arguments checks the delivered
// files again.
std::optional<YouTubePromotionResult> finish(const QString& workspace, qint64 operationId,
                                             const QString& outputDirectory) {
    const auto receipt = readCompleting(workspace);
    if (!receipt || receipt->operationId != operationId ||
        !RecoveryFiles::samePath(receipt->tempDirectory, workspace) ||
        !RecoveryFiles::samePath(receipt->outputDirectory, outputDirectory))
        return std::nullopt;
    const QDir source(workspace);
    const QDir destination(outputDirectory);
    for (const Entry& entry : receipt->entries) {
        const QString from = source.filePath(entry.sourceRelativePath);
        const QString to = destination.filePath(entry.destinationRelativePath);
        // A file at the target is never overwritten. For an entry of 1000 bytes, a target of 1000
        // bytes counts as delivered, while one of 400 bytes ends the promotion with no result.
        if (RecoveryFiles::exists(to)) {
            if (RecoveryFiles::plainFileSize(to) == entry.bytes)
                continue; // delivered before the interruption
            return std::nullopt;
        }
        // The source must still have its recorded length; a missing one gives an empty optional,
        // which is unequal to any number.
        if (RecoveryFiles::plainFileSize(from) != entry.bytes ||
            !RecoveryFiles::copyExclusive(from, to, entry.bytes))
            return std::nullopt;
        // The source goes only after its copy succeeded, so until then the workspace still holds
        // the file.
        RecoveryFiles::removeQuietly(from);
    }
    // isValid guarantees exactly one main entry, and its file is measured once more before its
    // path is reported.
    for (const Entry& entry : receipt->entries) {
        if (!entry.isMain)
            continue;
        const QString path = destination.filePath(entry.destinationRelativePath);
        if (RecoveryFiles::plainFileSize(path) != entry.bytes)
            return std::nullopt;
        return YouTubePromotionResult{path, entry.bytes, receipt->hlsVideoFallback};
    }
    return std::nullopt;
}

} // namespace

Json YouTubePromotionEntry::toJson() const {
    Json json = Json::object();
    json["sourceRelativePath"] = sourceRelativePath.toStdString();
    json["destinationRelativePath"] = destinationRelativePath.toStdString();
    json["bytes"] = bytes;
    json["isMain"] = isMain;
    return json;
}

std::optional<YouTubePromotionEntry> YouTubePromotionEntry::tryFromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    const auto source = json.find("sourceRelativePath");
    const auto destination = json.find("destinationRelativePath");
    const auto bytes = json.find("bytes");
    const auto isMain = json.find("isMain");
    if (source == json.end() || !source->is_string() || destination == json.end() ||
        !destination->is_string() || bytes == json.end() || !bytes->is_number_integer() ||
        isMain == json.end() || !isMain->is_boolean())
        return std::nullopt;
    // JSON integers may exceed the signed range: 9223372036854775808 would turn negative in the
    // conversion to qint64 below.
    if (bytes->is_number_unsigned() && bytes->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    Entry entry{jsonString(*source), jsonString(*destination), bytes->get<qint64>(), isMain->get<bool>()};
    // Both paths are later joined to real folders, so each must pass the relative path check.
    // Empty files are refused as well.
    if (entry.bytes <= 0 || !RecoveryFiles::isSafeRelativePath(entry.sourceRelativePath) ||
        !RecoveryFiles::isSafeRelativePath(entry.destinationRelativePath))
        return std::nullopt;
    return entry;
}

// The keys must match those in readFile, which accepts no schemaVersion other than 1.
Json YouTubePromotionReceipt::toJson() const {
    Json json = Json::object();
    json["schemaVersion"] = 1;
    json["operationId"] = operationId;
    json["tempDirectory"] = tempDirectory.toStdString();
    json["outputDirectory"] = outputDirectory.toStdString();
    json["entries"] = Json::array();
    for (const auto& entry : entries)
        json["entries"].push_back(entry.toJson());
    json["usedHlsFallback"] = usedHlsFallback;
    json["hlsVideoFallback"] = hlsVideoFallback;
    return json;
}

// Used before writing and after reading, so both sides keep the same rules. hlsVideoFallback may
// be set only together with usedHlsFallback.
bool YouTubePromotionReceipt::isValid() const {
    if (operationId < 0 || tempDirectory.isEmpty() || outputDirectory.isEmpty() || entries.isEmpty() ||
        entries.size() > maxEntries || (hlsVideoFallback && !usedHlsFallback))
        return false;
    QSet<QString> sources;
    QSet<QString> destinations;
    int mains = 0;
    for (const Entry& entry : entries) {
        // The round trip through JSON applies the rules of tryFromJson, so an entry that could not
        // be read back is never written.
        if (!Entry::tryFromJson(entry.toJson()))
            return false;
        // Paths are cleaned first, so "a/b" and "a/./b" count as one. Three entries with such a
        // pair give a set of two, and the size check below fails.
        sources.insert(QDir::cleanPath(entry.sourceRelativePath));
        destinations.insert(QDir::cleanPath(entry.destinationRelativePath));
        mains += entry.isMain ? 1 : 0;
    }
    return mains == 1 && sources.size() == entries.size() && destinations.size() == entries.size();
}

QCoro::Task<bool> YouTubePromotionReceipt::writeAtomic(QString workspace,
                                                       QList<YouTubePromotionEntry> entries,
                                                       qint64 operationId, QString outputDirectory,
                                                       bool usedHlsFallback, bool hlsVideoFallback) {
    // The workspace is stored as tempDirectory, which readFile later compares with the folder it
    // reads from.
    const Receipt receipt{operationId, workspace,       outputDirectory,
                          entries,     usedHlsFallback, hlsVideoFallback};
    auto writing = [receipt, workspace] {
        try {
            return write(receipt, workspace);
        } catch (const FileSystemException&) {
            return false;
        }
    };
    auto task = runOnWorker(std::move(writing));
    co_return co_await std::move(task);
}

QCoro::Task<std::optional<YouTubePromotionReceipt>> YouTubePromotionReceipt::read(QString workspace) {
    auto reading = [workspace] { return readAbsorbing(workspace); };
    auto task = runOnWorker(std::move(reading));
    co_return co_await std::move(task);
}

// An error while looking also gives false, so false does not prove that no receipt is there.
QCoro::Task<bool> YouTubePromotionReceipt::hasReceipt(QString workspace) {
    auto looking = [workspace] {
        try {
            return hasReceiptFiles(workspace);
        } catch (const FileSystemException&) {
            return false;
        }
    };
    auto task = runOnWorker(std::move(looking));
    co_return co_await std::move(task);
}

QCoro::Task<std::optional<YouTubePromotionResult>>
YouTubePromotionReceipt::reconcile(QString workspace, qint64 operationId, QString outputDirectory) {
    auto reconciling = [workspace, operationId, outputDirectory]() -> std::optional<YouTubePromotionResult> {
        try {
            return finish(workspace, operationId, outputDirectory);
        } catch (const FileSystemException&) {
            return std::nullopt;
        }
    };
    auto task = runOnWorker(std::move(reconciling));
    co_return co_await std::move(task);
}

} // namespace korvel
