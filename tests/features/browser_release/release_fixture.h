/*
 * Builds the material the release tests work on: a throwaway signing key, signed envelopes, a
 * release folder on disk and zip archives with chosen members. A ReleaseFolder derives its
 * inventory from its map of files, and its write call puts the files, the inventory and an
 * attestation signed by a TestSigningKey into a temporary folder. Tests spoil a release either by
 * changing the map or the inventory before writing, or by changing the disk afterwards. The
 * recording host lets a test look at a program start without a process being run.
 */
#pragma once

#include "core/crypto/sha256.h"
#include "core/utils/json.h"
#include "features/browser/domain/browser_install_state.h"
#include "features/browser/domain/browser_manifest_verifier.h"
#include "features/browser/data/browser_release_inventory.h"
#include "features/browser/data/korvel_browser_host.h"
#include "features/browser/domain/strict_base64url.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

namespace korvel::test {

using Phase = browser::KorvelBrowserInstallPhase;

// The machine the installer sees in a test: a root and a platform test the
// test sets, and the last start recorded (program, folder, arguments)
// instead of run.
struct RecordingBrowserHost final : browser::KorvelBrowserHost {
    QString root;
    bool platformSupported = true;
    QStringList started;

    bool supported() const override { return platformSupported; }
    QString installRoot() const override { return root; }
    std::optional<QString> developmentExecutable() const override { return std::nullopt; }
    void start(const QString& program, const QStringList& arguments, const QString& folder) override {
        // Program and folder take the first two places, so the arguments begin at index 2. A
        // second start replaces the record of the first.
        started = QStringList{program, folder} + arguments;
    }
};

// A signing key made for the test run, and envelopes signed with it.
struct TestSigningKey {
    // Both buffers need their full size before the constructor body runs, because libsodium writes
    // the keys through bare pointers and is told no length.
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, 0);
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, 0);
    QString keyId = QStringLiteral("release-test.1");

    // Every instance draws a new random pair while keyId stays the same, so two instances differ
    // in nothing but their keys. That is how a test gets a signature by a foreign key under the
    // expected id.
    TestSigningKey() {
        (void)sodium_init();
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
    browser::Ed25519KorvelBrowserManifestVerifier verifier() const {
        return {keyId, QString::fromLatin1(browser::encodeBase64Url(publicKey))};
    }
    QByteArray signature(const QByteArray& payload) const {
        QByteArray signature(crypto_sign_BYTES, 0);
        // The length output may be null because a detached Ed25519 signature always fills
        // crypto_sign_BYTES, which is 64.
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(payload.constData()),
                             size_t(payload.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return signature;
    }
    // The signature covers the raw payload bytes, not their base64url text, so a verifier has to
    // decode the payload before it checks the signature.
    Json envelope(const QByteArray& payload) const {
        return {{"keyId", keyId.toStdString()},
                {"payload", browser::encodeBase64Url(payload).toStdString()},
                {"signature", browser::encodeBase64Url(signature(payload)).toStdString()}};
    }
};

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

inline std::string digestOf(const QByteArray& bytes) {
    return crypto::sha256Hex(std::string_view(bytes.constData(), size_t(bytes.size())));
}

// A release folder with its inventory and attestation; `files` maps relative
// paths to contents.
struct ReleaseFolder {
    QTemporaryDir dir;
    // QMap keeps its keys sorted, so the inventory lists the files in the same order each time and
    // equal maps give equal inventories.
    QMap<QString, QByteArray> files{{QStringLiteral("KorvelBrowser.exe"), QByteArray(2048, 'x')},
                                    {QStringLiteral("korvel_media_tools.crx"), "crx"},
                                    {QStringLiteral("lib/chrome.dll"), "dll"}};

    QString path() const { return dir.path(); }
    QString file(const QString& name) const { return dir.filePath(name); }

    // Sizes and digests come from the map, not from the disk. The inventory therefore keeps
    // describing the intended files when a test alters the folder later.
    Json inventory(const QString& version = QStringLiteral("1.4.2"), qint64 sequence = 27) const {
        Json entries = Json::array();
        for (auto it = files.begin(); it != files.end(); ++it)
            entries.push_back({{"path", it.key().toStdString()},
                               {"sizeBytes", it.value().size()},
                               {"sha256", digestOf(it.value())}});
        return {{"schemaVersion", 2},
                {"version", version.toStdString()},
                {"releaseSequence", sequence},
                {"files", entries}};
    }
    void write(const TestSigningKey& key, const Json& inventoryJson) {
        for (auto it = files.begin(); it != files.end(); ++it)
            writeFile(file(it.key()), it.value());
        // The JSON is dumped once, and the same bytes are both stored and signed. Dumping it anew
        // with other spacing would break the match between the inventory and its attestation.
        const QByteArray inventoryBytes = QByteArray::fromStdString(inventoryJson.dump());
        writeFile(file(QString::fromLatin1(browser::kInventoryFileName)), inventoryBytes);
        writeFile(file(QString::fromLatin1(browser::kAttestationFileName)),
                  QByteArray::fromStdString(key.envelope(inventoryBytes).dump()));
    }
};

// One member of a zip written for a test.
struct ZipMember {
    QString name;
    QByteArray contents;
    // Decides how contents is used: file data for AE_IFREG, the link target for AE_IFLNK, and
    // nothing for a folder.
    mode_t type = AE_IFREG;
    qint64 declaredSize = -1; // the contents' size unless set
};

// Takes the member names as given, so a test can put climbing, absolute or repeated names into an
// archive.
inline void writeZip(const QString& path, const QList<ZipMember>& members) {
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    QVERIFY(archive_write_open_filename(writer, QFile::encodeName(path).constData()) == ARCHIVE_OK);
    for (const ZipMember& member : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, member.name.toUtf8().constData());
        archive_entry_set_filetype(entry, member.type);
        archive_entry_set_perm(entry, 0644);
        if (member.type == AE_IFLNK)
            archive_entry_set_symlink(entry, member.contents.constData());
        else if (member.type == AE_IFREG)
            archive_entry_set_size(entry, member.contents.size());
        // The header has to precede the data. Once both are written the entry can be freed, as the
        // writer no longer needs it.
        archive_write_header(writer, entry);
        if (member.type == AE_IFREG)
            archive_write_data(writer, member.contents.constData(), size_t(member.contents.size()));
        archive_entry_free(entry);
    }
    // Closing writes the zip's central directory at the end of the file; until then the archive is
    // incomplete.
    archive_write_close(writer);
    archive_write_free(writer);
}

} // namespace korvel::test

// The macro has to stand outside any namespace. With it Qt can also carry a QList of these members
// as a test data column.
Q_DECLARE_METATYPE(korvel::test::ZipMember)
