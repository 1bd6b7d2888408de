/*
 * Keeps a capped log of failed download attempts as a JSON receipt in the workspace and repairs it
 * after an interrupted write. An append validates the attempt, reads the existing state through
 * the same reconciliation as a plain read, writes the longer receipt to a staging file and renames
 * that over the main file. Main and staging files count as one shared state: they must have the
 * same owner and be prefixes of the longest one, which wins. Both entry points do this on a worker
 * and turn file system errors into an empty result. The counting methods at the end work on the
 * attempts in memory.
 */
#include "features/ytdlp/data/recovery/youtube_recovery_receipt.h"

#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"
#include "core/utils/json_fields.h"
#include "features/ytdlp/data/recovery/recovery_files.h"

#include <QDir>
#include <QSet>
#include <algorithm>

namespace korvel {

namespace {

using RecoveryReceipt = YouTubeRecoveryReceipt;
using Attempt = YouTubeRecoveryAttemptReceipt;

// Both words are stored in receipts and compared exactly, so a changed spelling would make
// receipts already on disk fail validation.
const QString kDirect = QStringLiteral("direct");
const QString kHls = QStringLiteral("hls");

// Turns a value below the minimum into none, so callers reject a missing field and one out of
// range with the same test.
std::optional<qint64> atLeast(std::optional<qint64> value, qint64 minimum) {
    return value && *value >= minimum ? value : std::nullopt;
}

// The length is measured after trimming, in UTF-16 units. A blank text counts as missing.
std::optional<QString> trimmedWord(const std::optional<QString>& value) {
    const QString text = value.value_or(QString()).trimmed();
    return text.isEmpty() || text.size() > 256 ? std::nullopt : std::optional<QString>(text);
}

// Invalid UTF-8 is written as the replacement character; the default handler of dump would throw
// instead.
std::string textOf(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Two attempts are the same when they would be written to disk identically.
bool sameAttempt(const Attempt& a, const Attempt& b) {
    return textOf(a.toJson()) == textOf(b.toJson());
}

// Attempts 0, 2 are a prefix of 0, 2, 5 but not of 0, 3, 5. Receipts with identical attempts are
// prefixes of each other. The owner is not compared here; sameOwner does that.
bool isAttemptPrefix(const RecoveryReceipt& prefix, const RecoveryReceipt& of) {
    if (prefix.attempts.size() > of.attempts.size())
        return false;
    for (qsizetype i = 0; i < prefix.attempts.size(); ++i)
        if (!sameAttempt(prefix.attempts[i], of.attempts[i]))
            return false;
    return true;
}

bool sameOwner(const RecoveryReceipt& a, const RecoveryReceipt& b) {
    return a.operationId == b.operationId && a.recoveryChainId == b.recoveryChainId &&
           RecoveryFiles::samePath(a.tempDirectory, b.tempDirectory);
}

// All or nothing: one invalid attempt rejects the whole receipt, so a shortened history is never
// taken for the full one.
std::optional<RecoveryReceipt> receiptOf(const Json& json, const QString& workspace) {
    if (!json.is_object())
        return std::nullopt;
    const auto schema = atLeast(JsonLenient::optionalInteger(json, "schemaVersion"), 0);
    const auto operationId = atLeast(JsonLenient::optionalInteger(json, "operationId"), 0);
    const auto chain = json.find("recoveryChainId");
    const auto directory = json.find("tempDirectory");
    const auto attempts = json.find("attempts");
    // An empty schema also differs from 1, so a missing version is refused as well. Refusing an
    // empty list of attempts is what lets the callers use attempts.last() without a check.
    if (schema != 1 || !operationId || chain == json.end() || !chain->is_string() ||
        directory == json.end() || !directory->is_string() || attempts == json.end() ||
        !attempts->is_array() || attempts->empty() || attempts->size() > size_t(RecoveryReceipt::maxAttempts))
        return std::nullopt;
    RecoveryReceipt receipt{*operationId, jsonString(*chain), jsonString(*directory), {}};
    // The stored directory must be the workspace being read, so a receipt copied in from another
    // download's workspace is not accepted.
    if (!isValidRecoveryChainId(receipt.recoveryChainId) ||
        !RecoveryFiles::samePath(receipt.tempDirectory, workspace))
        return std::nullopt;
    for (const Json& element : *attempts) {
        auto attempt = Attempt::tryFromJson(element);
        // Indexes must rise strictly but may have gaps: 0, 2, 5 passes and 0, 2, 2 does not.
        if (!attempt || (!receipt.attempts.isEmpty() &&
                         attempt->processAttemptIndex <= receipt.attempts.last().processAttemptIndex))
            return std::nullopt;
        receipt.attempts << std::move(*attempt);
    }
    return receipt;
}

std::optional<RecoveryReceipt> readReceiptFile(const QString& path, const QString& workspace) {
    const auto bytes = RecoveryFiles::readWithin(path, RecoveryReceipt::maxBytes);
    if (!bytes)
        return std::nullopt;
    return receiptOf(parseJsonLenient(*bytes), workspace);
}

// The index a staging name carries, written exactly as a number prints.
std::optional<qint64> stagingIndex(const QString& name) {
    bool ok = false;
    const QString rest = name.mid(RecoveryReceipt::stagingPrefix.size());
    const qint64 index = rest.toLongLong(&ok);
    // "007" parses as 7 but prints as "7", so it is refused. Each index thus has exactly one
    // staging name.
    if (!ok || index < 0 || QString::number(index) != rest)
        return std::nullopt;
    return index;
}

// Matches on the prefix alone, so names with a malformed index are returned too and the caller can
// refuse them. The main file name is shorter than the prefix and never matches.
QList<QFileInfo> stagingFiles(const QString& workspace) {
    QList<QFileInfo> staged;
    for (const QFileInfo& file : RecoveryFiles::plainFiles(workspace, false))
        if (file.fileName().startsWith(RecoveryReceipt::stagingPrefix))
            staged << file;
    return staged;
}

// Called only once the main file holds all that these files hold. One that stays behind is a
// prefix of the main receipt, and a later read tries to remove it again.
void removeStagingFiles(const QList<QFileInfo>& files) {
    for (const QFileInfo& file : files)
        RecoveryFiles::removeQuietly(file.filePath());
}

// Keeps a staged file together with its validated receipt, so sorting cannot separate the two.
struct Candidate {
    QFileInfo file;
    RecoveryReceipt receipt;
};

// Throws FileSystemException.
std::optional<RecoveryReceipt> readReconciling(const QString& workspace) {
    // Every check comes before the first change on disk, so a result of none leaves the files as
    // they were found.
    const QString mainPath = QDir(workspace).filePath(RecoveryReceipt::fileName);
    std::optional<RecoveryReceipt> main;
    if (RecoveryFiles::exists(mainPath)) {
        main = readReceiptFile(mainPath, workspace);
        // A main file that exists but does not validate ends the read, even if a valid staged
        // receipt lies beside it.
        if (!main)
            return std::nullopt;
    }
    QList<Candidate> candidates;
    for (const QFileInfo& file : stagingFiles(workspace)) {
        const auto index = stagingIndex(file.fileName());
        if (!index)
            return std::nullopt;
        auto receipt = readReceiptFile(file.filePath(), workspace);
        // The name must agree with the content: a staging file for index 5 has to end with attempt
        // 5.
        if (!receipt || receipt->attempts.last().processAttemptIndex != *index)
            return std::nullopt;
        candidates << Candidate{file, std::move(*receipt)};
    }
    if (candidates.isEmpty())
        return main;
    // Puts the longest receipt last. Among receipts of equal length the order does not matter, as
    // the prefix checks below accept them only if their attempts are identical.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.receipt.attempts.size() < b.receipt.attempts.size();
    });
    const Candidate& newest = candidates.last();
    const RecoveryReceipt& owner = main ? *main : newest.receipt;
    QList<QFileInfo> staged;
    for (const Candidate& candidate : candidates) {
        if (!sameOwner(candidate.receipt, owner))
            return std::nullopt;
        staged << candidate.file;
    }
    // The main file is already up to date, so the staged ones are leftovers. With attempts 0, 1, 2
    // in main and 0, 1 staged, the staged file is removed; with 0, 3 staged, nothing is touched
    // and the result is none.
    if (main && main->attempts.size() >= newest.receipt.attempts.size()) {
        for (const Candidate& candidate : candidates)
            if (!isAttemptPrefix(candidate.receipt, *main))
                return std::nullopt;
        removeStagingFiles(staged);
        return main;
    }
    for (const Candidate& candidate : candidates)
        if (!isAttemptPrefix(candidate.receipt, newest.receipt))
            return std::nullopt;
    // A longer staged receipt may replace the main one only if it extends it: 0, 1, 2 may follow
    // 0, 1.
    if (main && !isAttemptPrefix(*main, newest.receipt))
        return std::nullopt;
    // Renaming comes before removing, so if it throws, all staged files are still there for the
    // next read. The list follows the sorted order, so its last entry is the file just moved and
    // is taken off before the removal.
    renameFileDurably(newest.file.filePath(), mainPath);
    staged.removeLast();
    removeStagingFiles(staged);
    return newest.receipt;
}

// Errors and an absent receipt both give none here. A caller that must tell them apart has to look
// at the disk itself, as append does.
std::optional<RecoveryReceipt> readRecoveryReceiptAbsorbing(const QString& workspace) {
    try {
        return readReconciling(workspace);
    } catch (const FileSystemException&) {
        return std::nullopt;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

std::optional<RecoveryReceipt> append(const Attempt& given, const QString& workspace, qint64 operationId,
                                      const QString& recoveryChainId) {
    // The round trip through JSON holds a new attempt to the rules of a stored one, so it is
    // trimmed the same way and, for example, one with zero partial bytes is refused.
    const auto attempt = Attempt::tryFromJson(given.toJson());
    if (operationId < 0 || !isValidRecoveryChainId(recoveryChainId) || !attempt ||
        !QFileInfo(workspace).isDir())
        return std::nullopt;
    const QString mainPath = QDir(workspace).filePath(RecoveryReceipt::fileName);
    // Separates an empty workspace, where a new receipt may start, from one whose state reads as
    // none because it is not valid. Without it the second would be overwritten.
    const bool stateOnDisk = RecoveryFiles::exists(mainPath) || !stagingFiles(workspace).isEmpty();
    const std::optional<RecoveryReceipt> existing = readRecoveryReceiptAbsorbing(workspace);
    if (stateOnDisk && !existing)
        return std::nullopt;
    RecoveryReceipt next{operationId, recoveryChainId, workspace, {}};
    if (existing) {
        if (existing->operationId != operationId || existing->recoveryChainId != recoveryChainId)
            return std::nullopt;
        const Attempt& last = existing->attempts.last();
        // Recording the same attempt twice is harmless: the existing receipt is returned and
        // nothing is written. Different content under the same index is refused.
        if (attempt->processAttemptIndex == last.processAttemptIndex)
            return sameAttempt(*attempt, last) ? existing : std::nullopt;
        if (existing->attempts.size() >= RecoveryReceipt::maxAttempts ||
            attempt->processAttemptIndex < last.processAttemptIndex)
            return std::nullopt;
        next.attempts = existing->attempts;
    }
    next.attempts << *attempt;
    const QByteArray bytes = QByteArray::fromStdString(textOf(next.toJson()));
    // The same limit is applied when reading, so a receipt above it must not reach the disk, where
    // it would block later appends.
    if (bytes.size() > RecoveryReceipt::maxBytes)
        return std::nullopt;
    const QString staging = QDir(workspace).filePath(RecoveryReceipt::stagingPrefix +
                                                     QString::number(attempt->processAttemptIndex));
    // The main file is replaced only after the staged one is written in full. If the process ends
    // between the two steps, the next read finds the staged receipt and promotes it.
    writeFileDurably(staging, bytes);
    try {
        renameFileDurably(staging, mainPath);
    } catch (const FileSystemException&) {
        // A reader may have promoted the staged receipt first.
        const auto current = readRecoveryReceiptAbsorbing(workspace);
        // The receipt on disk may by now hold more attempts than the one built here. It counts as
        // success as long as it starts with these.
        if (current && sameOwner(*current, next) && isAttemptPrefix(next, *current))
            return current;
        return std::nullopt;
    }
    return next;
}

} // namespace

Json YouTubeRecoveryAttemptReceipt::toJson() const {
    Json json = Json::object();
    json["processAttemptIndex"] = processAttemptIndex;
    json["authMode"] = authMode.toStdString();
    json["policyRevision"] = policyRevision;
    json["executionKey"] = executionKey.toStdString();
    json["engineRevision"] = engineRevision.toStdString();
    json["partialBytes"] = partialBytes;
    json["identity"] = identity.toJson();
    json["transport"] = transport.toStdString();
    json["checkpoints"] = Json::array();
    for (const auto& checkpoint : checkpoints)
        json["checkpoints"].push_back(checkpoint.toJson());
    // Left out when unset, so that reading it back gives unset again and not false.
    if (locatorRefreshEligible)
        json["locatorRefreshEligible"] = *locatorRefreshEligible;
    return json;
}

// Gives a complete attempt or none. Texts are stored trimmed.
std::optional<YouTubeRecoveryAttemptReceipt> YouTubeRecoveryAttemptReceipt::tryFromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    Attempt attempt;
    const auto index = atLeast(JsonLenient::optionalInteger(json, "processAttemptIndex"), 0);
    const auto authMode = trimmedWord(JsonLenient::optionalText(json, "authMode"));
    const auto revision = atLeast(JsonLenient::optionalInteger(json, "policyRevision"), 1);
    const auto executionKey = trimmedWord(JsonLenient::optionalText(json, "executionKey"));
    const auto engineRevision = trimmedWord(JsonLenient::optionalText(json, "engineRevision"));
    const auto partialBytes = atLeast(JsonLenient::optionalInteger(json, "partialBytes"), 1);
    // On a const object, operator[] requires the key to exist, so contains has to come first.
    const auto identity =
        json.contains("identity") ? YouTubeDownloadIdentity::tryFromJson(json["identity"]) : std::nullopt;
    if (!index || !authMode ||
        (*authMode != QLatin1String("anonymous") && *authMode != QLatin1String("authenticated")) ||
        !revision || !executionKey || !engineRevision || !partialBytes || !identity)
        return std::nullopt;
    attempt.processAttemptIndex = *index;
    attempt.authMode = *authMode;
    attempt.policyRevision = *revision;
    attempt.executionKey = *executionKey;
    attempt.engineRevision = *engineRevision;
    attempt.partialBytes = *partialBytes;
    attempt.identity = *identity;
    // A missing or blank transport reads as direct, while any other unknown word is refused.
    attempt.transport = trimmedWord(JsonLenient::optionalText(json, "transport")).value_or(kDirect);
    if (attempt.transport != kDirect && attempt.transport != kHls)
        return std::nullopt;
    const auto checkpoints = json.find("checkpoints");
    // The list must be present but may be empty.
    if (checkpoints == json.end() || !checkpoints->is_array() || checkpoints->size() > 64)
        return std::nullopt;
    QSet<QString> workingPaths;
    for (const Json& element : *checkpoints) {
        const auto entry = YouTubeRecoveryCheckpointEntry::tryFromJson(element);
        // A working file may have only one checkpoint per attempt, otherwise it would be unclear
        // which copy belongs to it.
        if (!entry || workingPaths.contains(entry->workingRelativePath))
            return std::nullopt;
        workingPaths.insert(entry->workingRelativePath);
        attempt.checkpoints << *entry;
    }
    const auto eligible = json.find("locatorRefreshEligible");
    // Null means the same as a missing field; any other value that is not a boolean rejects the
    // attempt.
    if (eligible != json.end() && !eligible->is_null()) {
        if (!eligible->is_boolean())
            return std::nullopt;
        attempt.locatorRefreshEligible = eligible->get<bool>();
    }
    return attempt;
}

Json YouTubeRecoveryReceipt::toJson() const {
    Json json = Json::object();
    // receiptOf accepts exactly this number, so both must change together.
    json["schemaVersion"] = 1;
    json["operationId"] = operationId;
    json["recoveryChainId"] = recoveryChainId.toStdString();
    json["tempDirectory"] = tempDirectory.toStdString();
    json["attempts"] = Json::array();
    for (const auto& attempt : attempts)
        json["attempts"].push_back(attempt.toJson());
    return json;
}

// Not a pure read: reconciling may rename or remove staging files. The path is captured by value,
// so the work does not depend on the caller's string.
QCoro::Task<std::optional<YouTubeRecoveryReceipt>> YouTubeRecoveryReceipt::read(QString workspace) {
    auto reading = [workspace] { return readRecoveryReceiptAbsorbing(workspace); };
    auto task = runOnWorker(std::move(reading));
    co_return co_await std::move(task);
}

QCoro::Task<std::optional<YouTubeRecoveryReceipt>>
YouTubeRecoveryReceipt::appendAttemptAtomic(YouTubeRecoveryAttemptReceipt attempt, QString workspace,
                                            qint64 operationId, QString recoveryChainId) {
    // File system errors are caught inside the work itself, which covers a failed staging write
    // that append does not handle.
    auto appending = [attempt, workspace, operationId, recoveryChainId]() -> std::optional<RecoveryReceipt> {
        try {
            return append(attempt, workspace, operationId, recoveryChainId);
        } catch (const FileSystemException&) {
            return std::nullopt;
        }
    };
    auto task = runOnWorker(std::move(appending));
    co_return co_await std::move(task);
}

// HLS attempts are left out, so they do not use up the direct attempts of an auth mode.
int YouTubeRecoveryReceipt::failedAttemptsForAuthMode(const QString& authMode) const {
    return int(std::count_if(attempts.begin(), attempts.end(), [&](const Attempt& attempt) {
        return attempt.authMode == authMode && attempt.transport == kDirect;
    }));
}

// The first direct attempt needs no refresh, so three failures mean two refreshes, and none or one
// mean zero.
int YouTubeRecoveryReceipt::locatorRefreshesUsedForAuthMode(const QString& authMode) const {
    return std::max(0, failedAttemptsForAuthMode(authMode) - 1);
}

// Possible after one to three direct failures. The flag on the latest of them decides; without a
// flag only the first failure allows a refresh. Two failures without a flag give false, two with a
// true flag give true, and four give false whatever the flag says.
bool YouTubeRecoveryReceipt::canRefreshLocatorForAuthMode(const QString& authMode) const {
    const int failed = failedAttemptsForAuthMode(authMode);
    if (failed == 0 || failed >= 4)
        return false;
    // The count above is at least one here, so the search always finds an attempt and last can be
    // dereferenced.
    const auto last = std::find_if(attempts.rbegin(), attempts.rend(), [&](const Attempt& attempt) {
        return attempt.authMode == authMode && attempt.transport == kDirect;
    });
    return last->locatorRefreshEligible.value_or(failed == 1);
}

// Looks at all auth modes together, unlike the direct counts.
bool YouTubeRecoveryReceipt::hasFailedHlsFallback() const {
    return std::any_of(attempts.begin(), attempts.end(),
                       [](const Attempt& attempt) { return attempt.transport == kHls; });
}

} // namespace korvel
