/*
 * Checks an unpacked release folder against its signed inventory, and compares two folders with
 * each other. authenticateInventory has the attestation envelope verified and returns the SHA-256
 * of its payload, which the inventory file must match byte for byte. verifyExtractedInventory
 * takes such a digest, hashes the inventory bytes it is about to parse, and then holds the folder
 * to the listed paths, sizes and digests, so one digest ties every listed file to the attestation.
 * directoriesMatch needs no inventory: it maps both trees to sizes and digests and compares the
 * maps.
 */
#include "features/browser/data/browser_release_inventory.h"

#include "core/crypto/sha256.h"
#include "core/utils/bounded_json.h"
#include "features/browser/domain/browser_archive_entry_rule.h"
#include "features/browser/domain/browser_artifact_manifest.h"
#include "features/browser/domain/browser_manifest_verifier.h"
#include "features/browser/domain/browser_release_error.h"
#include "features/browser/domain/strict_base64url.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <filesystem>
#include <map>

namespace korvel::browser {

namespace fs = std::filesystem;

namespace {
constexpr qint64 kMaxInventoryBytes = 8LL << 20;
// Larger than the inventory limit because the payload carries the whole inventory as base64url
// text, which is a third longer: 8 MiB of inventory takes about 10.7 MiB.
constexpr qint64 kMaxAttestationBytes = 16LL << 20;
constexpr size_t kMaxFiles = 50000;
// 1 GiB for a single listed file; the tree limit below is 4 GiB.
constexpr qint64 kMaxFileBytes = 1LL << 30;
constexpr qint64 kMaxTreeBytes = 4294967296LL;
constexpr JsonLimits kInventoryLimits{kMaxInventoryBytes, 64};
constexpr JsonLimits kAttestationLimits{kMaxAttestationBytes, 64};

fs::path pathOf(const QString& folder) {
    return fs::path(QFile::encodeName(folder).toStdString());
}

// A regular file (not a link) no larger than `limit`, read whole; none otherwise.
std::optional<QByteArray> readSmallFile(const fs::path& path, qint64 limit) {
    std::error_code error;
    // symlink_status looks at the link itself, so a link to a regular file is refused too.
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || !fs::is_regular_file(status) || qint64(fs::file_size(path, error)) > limit || error)
        return std::nullopt;
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asks for one byte more than allowed, so a file that has grown since its size was checked is
    // noticed instead of being cut short.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

QString fileDigest(const fs::path& path) {
    return QString::fromStdString(crypto::sha256FileHex(path.string()));
}

// The generic form separates with "/" on every platform, as the inventory's paths do, so the two
// can be compared as text.
QString relativeKey(const fs::path& file, const fs::path& root) {
    return QString::fromStdString(file.lexically_relative(root).generic_string());
}

struct InventoryEntry {
    QString path;
    qint64 size = 0;
    QString sha256;
};

// Turns the parsed inventory into entries or throws; nothing is returned from a list with a single
// bad entry. Without a release sequence from the caller, any valid one in the inventory is
// accepted.
std::vector<InventoryEntry> checkedEntries(const Json& inventory, const QString& version,
                                           std::optional<qint64> releaseSequence) {
    static const QRegularExpression digest(QStringLiteral("^[a-f0-9]{64}$"));
    const auto fail = [] { return BrowserReleaseError("browser_inventory_invalid"); };
    // Exactly four members, together with the check that each of the four names is there, rules
    // out unknown extra ones.
    if (!inventory.is_object() || inventory.size() != 4)
        throw fail();
    for (const char* member : {"schemaVersion", "version", "releaseSequence", "files"})
        if (!inventory.contains(member))
            throw fail();
    const Json& files = inventory["files"];
    if (inventory["schemaVersion"] != 2 || inventory["version"] != version.toStdString() ||
        !isReleaseSequence(inventory["releaseSequence"]) ||
        (releaseSequence && inventory["releaseSequence"].get<qint64>() != *releaseSequence) ||
        !files.is_array() || files.empty() || files.size() > kMaxFiles)
        throw fail();
    std::vector<InventoryEntry> entries;
    QSet<QString> seen;
    for (const Json& file : files) {
        if (!file.is_object() || file.size() != 3 || !file.contains("path") || !file.contains("sizeBytes") ||
            !file.contains("sha256") || !file["path"].is_string() || !file["sha256"].is_string() ||
            !isJsonIntegerIn(file["sizeBytes"], 0, kMaxFileBytes))
            throw fail();
        const QString path = QString::fromStdString(file["path"].get<std::string>());
        const QString sha256 = QString::fromStdString(file["sha256"].get<std::string>());
        // The inventory cannot hold its own digest, and the attestation is left out of the file
        // comparison later, so neither may be listed. Paths that differ only in case count as
        // duplicates, which keeps the lower-case sets in verifyExtractedInventory one to one with
        // the entries.
        if (path.contains(QLatin1Char('\\')) || !isSafeArchiveEntry(path) ||
            path == QLatin1String(kInventoryFileName) || path == QLatin1String(kAttestationFileName) ||
            !digest.match(sha256).hasMatch() || seen.contains(path.toLower()))
            throw fail();
        seen.insert(path.toLower());
        entries.push_back({path, file["sizeBytes"].get<qint64>(), sha256});
    }
    // These names are in lower case because the set holds lower-case paths.
    if (!seen.contains(QStringLiteral("korvelbrowser.exe")) ||
        !seen.contains(QStringLiteral("korvel_media_tools.crx")))
        throw BrowserReleaseError("browser_required_runtime_missing");
    return entries;
}

// Every file under the root, keyed by its "/"-separated relative path; a link
// anywhere makes the walk fail.
std::map<QString, fs::path> walkFiles(const fs::path& root) {
    std::map<QString, fs::path> files;
    // By default the iterator does not step into linked folders; it reports the link as an entry,
    // which the check below then meets.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status))
            throw BrowserReleaseError("browser_inventory_invalid");
        if (fs::is_directory(status))
            continue;
        files.emplace(relativeKey(entry.path(), root), entry.path());
    }
    return files;
}
} // namespace

QString authenticateInventory(const QString& releaseFolder,
                              const Ed25519KorvelBrowserManifestVerifier& verifier) {
    const fs::path root = pathOf(releaseFolder);
    const std::optional<QByteArray> attestation =
        readSmallFile(root / kAttestationFileName, kMaxAttestationBytes);
    if (!attestation)
        throw BrowserReleaseError("browser_inventory_attestation_missing");
    JsonReading envelope = readBoundedJson(*attestation, kAttestationLimits);
    if (!envelope || !envelope.value.is_object())
        throw BrowserReleaseError("browser_inventory_attestation_invalid");
    // The result is not used, so a refusal has to arrive as an exception; the payload is decoded
    // only after this call returns.
    verifier.verify(envelope.value);
    const QByteArray payload =
        decodeStrictBase64Url(envelope.value["payload"], "browser_inventory_attestation_invalid");
    const QString attested = QString::fromStdString(
        crypto::sha256Hex(std::string_view(payload.constData(), size_t(payload.size()))));
    std::error_code error;
    // A missing inventory or a link in its place gives the same mismatch error as different
    // content.
    if (!fs::is_regular_file(fs::symlink_status(root / kInventoryFileName, error)) ||
        fileDigest(root / kInventoryFileName) != attested)
        throw BrowserReleaseError("browser_inventory_attestation_mismatch");
    return attested;
}

void verifyExtractedInventory(const QString& releaseFolder, const QString& version,
                              std::optional<qint64> releaseSequence, const QString& attestedDigest) {
    const fs::path root = pathOf(releaseFolder);
    const std::optional<QByteArray> bytes = readSmallFile(root / kInventoryFileName, kMaxInventoryBytes);
    if (!bytes)
        throw BrowserReleaseError("browser_inventory_missing");
    // Hashes the bytes already in memory, not the file again, so what is parsed below is exactly
    // what matched the digest.
    if (QString::fromStdString(
            crypto::sha256Hex(std::string_view(bytes->constData(), size_t(bytes->size())))) != attestedDigest)
        throw BrowserReleaseError("browser_inventory_attestation_mismatch");
    JsonReading inventory = readBoundedJson(*bytes, kInventoryLimits);
    if (!inventory)
        throw BrowserReleaseError("browser_inventory_invalid");
    const std::vector<InventoryEntry> entries = checkedEntries(inventory.value, version, releaseSequence);

    QSet<QString> present;
    // Leaves out the two bookkeeping files, which the inventory may not list.
    for (const auto& [relative, path] : walkFiles(root)) {
        if (relative == QLatin1String(kInventoryFileName) || path.filename() == kAttestationFileName)
            continue;
        present.insert(relative.toLower());
    }
    QSet<QString> listed;
    for (const InventoryEntry& entry : entries)
        listed.insert(entry.path.toLower());
    // Equality works both ways: a listed file that is absent fails, and so does an extra file
    // nobody listed. It also comes before the hashing, so a wrong set of files is refused without
    // reading their contents.
    if (present != listed)
        throw BrowserReleaseError("browser_inventory_file_set_mismatch");

    for (const InventoryEntry& entry : entries) {
        const fs::path file = root / entry.path.toStdString();
        std::error_code error;
        // On an error file_size returns the largest unsigned value, which becomes -1 here and
        // never equals a listed size, as those start at 0. The size is compared first, so a file
        // of the wrong length is not hashed.
        if (qint64(fs::file_size(file, error)) != entry.size || error || fileDigest(file) != entry.sha256)
            throw BrowserReleaseError("browser_inventory_file_mismatch");
    }
}

namespace {
// Maps each relative path to its size and digest; none when the tree cannot be read through, holds
// something other than files and folders, or passes a limit. Folders leave no entry, so trees that
// differ only in empty folders compare equal.
std::optional<QHash<QString, QString>> directoryInventory(const fs::path& root) {
    QHash<QString, QString> inventory;
    qint64 total = 0;
    std::error_code error;
    // The error code stops the loop in the middle of a walk; the check after the loop then keeps a
    // partial map from being returned.
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const fs::file_status status = it->symlink_status();
        if (fs::is_directory(status))
            continue;
        // A link is not followed and counts as not regular, so it ends the walk. The count is
        // tested before inserting: 50000 files fit, one more does not.
        if (!fs::is_regular_file(status) || size_t(inventory.size()) >= kMaxFiles)
            return std::nullopt;
        const qint64 size = qint64(it->file_size());
        total += size;
        if (total > kMaxTreeBytes)
            return std::nullopt;
        inventory.insert(QString::fromStdString(it->path().lexically_relative(root).string()),
                         QString::number(size) + QLatin1Char(':') + fileDigest(it->path()));
    }
    if (error)
        return std::nullopt;
    return inventory;
}
} // namespace

// True only when both trees were read in full and agree. Two folders that are both missing do not
// match, since neither gives a map, and an exception while reading a size or digest also counts as
// no match.
bool directoriesMatch(const QString& first, const QString& second) {
    try {
        const auto a = directoryInventory(pathOf(first));
        const auto b = directoryInventory(pathOf(second));
        return a && b && *a == *b;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace korvel::browser
