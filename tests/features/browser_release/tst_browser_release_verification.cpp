/*
 * Checks the steps a release passes before it is used: the signed envelope and its manifest,
 * archive names and extraction, the signed inventory, folder comparison and code signatures.
 * Nearly every test works the same way: it builds valid input, spoils one thing, runs the step
 * through codeOf and compares the resulting code with the expected one. Since only one thing is
 * wrong at a time, the code tells which check refused. In the inventory tests the digest returned
 * by authenticateInventory is handed on to verifyExtractedInventory, so these two have to run in
 * that order.
 */
#include "features/browser/domain/browser_archive_entry_rule.h"
#include "features/browser/domain/browser_artifact_manifest.h"
#include "features/browser/data/browser_artifact_verifier.h"
#include "features/browser/domain/browser_install_codes.h"
#include "features/browser/domain/browser_release_error.h"
#include "features/browser/data/browser_release_extraction.h"
#include "release_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QUrl manifestUrl(u"https://releases.example.test/browser/manifest.json"_s);
// A download address has to name one of these hosts. The manifest's own host is among them, and
// elsewhere.test in the foreign host row is not.
const QSet<QString> hosts{u"releases.example.test"_s, u"cdn.example.test"_s};

// Valid, yet at the edges: the digest is in upper case and has to come back in lower case, and
// 10,485,760 bytes is exactly 10 MiB, the smallest size accepted.
Json goodManifest() {
    return {{"version", "1.4.2"},
            {"releaseSequence", 27},
            {"downloadUrl", "https://cdn.example.test/KorvelBrowser-1.4.2.zip"},
            {"sha256", std::string(64, 'A')},
            {"sizeBytes", 10485760}};
}

// The synchronous way to turn an outcome into text: a release error gives its code, a different
// exception "other: " and its message, and a normal return "passed".
template <typename Call> QString codeOf(Call&& call) {
    try {
        call();
    } catch (const BrowserReleaseError& error) {
        return error.code();
    } catch (const std::exception& error) {
        return u"other: "_s + QString::fromUtf8(error.what());
    }
    return u"passed"_s;
}

QStringList entriesUnder(const QString& folder) {
    // Hidden and system entries are included, so a leftover of either kind cannot go unnoticed.
    // Only the top level is listed, which is enough to find a nested file by its folder.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Notes the file name before it decides to throw, so a refused file appears in checked as well.
// The thrown text has the form of a platform error and is no release error, so the code has to be
// found inside the message.
class RecordingVerifier final : public BrowserArtifactVerifier {
public:
    QStringList checked;
    QString refuse;
    void verify(const QString& path) override {
        checked << QFileInfo(path).fileName();
        if (!refuse.isEmpty() && path.endsWith(refuse))
            throw std::runtime_error("PlatformException(authenticode_publisher_mismatch)");
    }
};

} // namespace

class BrowserReleaseVerificationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The mutation names the single change that envelopesAndManifests makes, and the code names
    // the check that has to catch it.
    void envelopesAndManifests_data() {
        QTest::addColumn<QString>("mutation");
        QTest::addColumn<QString>("code");
        QTest::newRow("signed manifest") << u"none"_s << u"passed"_s;
        QTest::newRow("bad signature") << u"signature"_s << u"browser_manifest_signature_invalid"_s;
        QTest::newRow("another key id") << u"keyId"_s << u"browser_manifest_signature_invalid"_s;
        QTest::newRow("padded payload") << u"padded"_s << u"browser_manifest_payload_invalid"_s;
        QTest::newRow("standard alphabet") << u"plus"_s << u"browser_manifest_payload_invalid"_s;
        QTest::newRow("missing signature") << u"noSignature"_s << u"browser_manifest_envelope_invalid"_s;
        QTest::newRow("short signature") << u"shortSignature"_s << u"browser_manifest_envelope_invalid"_s;
        QTest::newRow("payload is an array") << u"array"_s << u"browser_manifest_payload_invalid"_s;
        // The member set is exact: a sixth member is refused just like a missing one, even if its
        // value is harmless.
        QTest::newRow("sixth member") << u"sixth"_s << u"browser_manifest_schema_invalid"_s;
        QTest::newRow("missing member") << u"missing"_s << u"browser_manifest_schema_invalid"_s;
        QTest::newRow("size below 10 MiB") << u"small"_s << u"browser_manifest_fields_invalid"_s;
        // Above 9,007,199,254,740,991 a double no longer holds every whole number, so the limit
        // keeps a sequence exact in any JSON reader.
        QTest::newRow("sequence above 2^53-1") << u"sequence"_s << u"browser_manifest_fields_invalid"_s;
        QTest::newRow("loose version") << u"version"_s << u"browser_manifest_fields_invalid"_s;
        QTest::newRow("foreign host") << u"host"_s << u"browser_download_origin_invalid"_s;
        QTest::newRow("plain http download") << u"http"_s << u"browser_download_origin_invalid"_s;
        QTest::newRow("other port") << u"port"_s << u"browser_download_origin_invalid"_s;
        QTest::newRow("no key id") << u"noKey"_s << u"browser_update_key_not_configured"_s;
        QTest::newRow("key of 31 bytes") << u"shortKey"_s << u"browser_update_key_invalid"_s;
    }
    // Manifest changes are made before signing, so their envelope is properly signed and the
    // refusal has to come from the manifest checks. Envelope changes are made after signing, so
    // they reach the checks on encoding, length, key id and signature.
    void envelopesAndManifests() {
        QFETCH(QString, mutation);
        QFETCH(QString, code);
        const TestSigningKey key;
        Json manifest = goodManifest();
        if (mutation == u"sixth")
            manifest["channel"] = "stable";
        if (mutation == u"missing")
            manifest.erase("sha256");
        if (mutation == u"small")
            manifest["sizeBytes"] = 10485759;
        if (mutation == u"sequence")
            manifest["releaseSequence"] = 9007199254740992LL;
        if (mutation == u"version")
            manifest["version"] = "1.4";
        if (mutation == u"host")
            manifest["downloadUrl"] = "https://elsewhere.test/a.zip";
        if (mutation == u"http")
            manifest["downloadUrl"] = "http://cdn.example.test/a.zip";
        if (mutation == u"port")
            manifest["downloadUrl"] = "https://cdn.example.test:8443/a.zip";
        // The array is signed like a proper manifest, so what gets refused is its shape and not
        // its signature.
        QByteArray payload =
            QByteArray::fromStdString(mutation == u"array" ? Json::array().dump() : manifest.dump());
        Json envelope = key.envelope(payload);
        // A real signature of the right length, but over the payload with one space added. It
        // passes the length check and fails only when it is compared with the payload.
        if (mutation == u"signature")
            envelope["signature"] = encodeBase64Url(key.signature(payload + ' ')).toStdString();
        if (mutation == u"keyId")
            envelope["keyId"] = "another-key";
        // Appends "==" to the url-safe text, so it ends in padding whatever the payload's length
        // is. The strict decoder accepts no padding.
        if (mutation == u"padded")
            envelope["payload"] = payload.toBase64(QByteArray::Base64UrlEncoding).append("==").toStdString();
        // Swaps the first character for a plus sign and so keeps the length. The plus belongs to
        // the standard alphabet; the url-safe one has a minus in its place.
        if (mutation == u"plus")
            envelope["payload"] = "+" + envelope["payload"].get<std::string>().substr(1);
        if (mutation == u"noSignature")
            envelope.erase("signature");
        // 63 of the 64 bytes, encoded correctly, so the length is the one thing wrong.
        if (mutation == u"shortSignature")
            envelope["signature"] = encodeBase64Url(key.signature(payload).left(63)).toStdString();
        auto verifier = key.verifier();
        // "AAAA" decodes to three bytes and would be no usable key either, but the empty key id is
        // what gets reported. The verifier is built outside codeOf, so a bad key has to surface in
        // verify and not in the constructor.
        if (mutation == u"noKey")
            verifier = Ed25519KorvelBrowserManifestVerifier(QString(), u"AAAA"_s);
        // One byte short of the 32 an Ed25519 public key has.
        if (mutation == u"shortKey")
            verifier = Ed25519KorvelBrowserManifestVerifier(
                key.keyId, QString::fromLatin1(encodeBase64Url(key.publicKey.left(31))));

        KorvelBrowserArtifactManifest result;
        // The manifest is parsed from what verify returns, not from the envelope, so no field is
        // read before the signature has been accepted. A failure in either step ends up in the
        // same code comparison.
        QCOMPARE(codeOf([&] {
                     result = KorvelBrowserArtifactManifest::fromJson(verifier.verify(envelope), hosts,
                                                                      manifestUrl);
                 }),
                 code);
        if (code == u"passed") {
            QCOMPARE(result.version, u"1.4.2"_s);
            QCOMPARE(result.releaseSequence, 27);
            // The manifest carried 64 capital letters, so this shows that the digest is normalised
            // to lower case.
            QCOMPARE(result.sha256, QString(64, u'a'));
            QCOMPARE(result.sizeBytes, 10485760);
        }
    }

    void strictBase64UrlRefusesStrayBits() {
        // "AB" decodes to one byte only with non-zero leftover bits.
        QCOMPARE(codeOf([] { decodeStrictBase64Url(Json("AB"), "bad"); }), u"bad"_s);
        // Two characters carry 12 bits, of which one byte uses 8. "AA" leaves four zero bits and
        // is accepted, while "AB" leaves 0001 and is not. Otherwise several texts would stand for
        // the same byte.
        QCOMPARE(codeOf([] { decodeStrictBase64Url(Json("AA"), "bad", 1); }), u"passed"_s);
        // Empty text and a value that is no string are refused with the code the caller passed in,
        // so each field can report its own error.
        QCOMPARE(codeOf([] { decodeStrictBase64Url(Json(""), "bad"); }), u"bad"_s);
        QCOMPARE(codeOf([] { decodeStrictBase64Url(Json(12), "bad"); }), u"bad"_s);
    }

    void errorCodesMatchInTableOrder_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("code");
        QTest::newRow("own code") << u"browser_archive_incomplete"_s << u"browser_archive_incomplete"_s;
        // The code is searched for inside the failure text, whatever stands around it. If one code
        // is contained in another, the longer has to come first in the table, or the shorter would
        // be found instead.
        QTest::newRow("longer before shorter")
            << u"StateError: browser_authenticode_untrusted"_s << u"browser_authenticode_untrusted"_s;
        QTest::newRow("platform code") << u"PlatformException(authenticode_publisher_mismatch)"_s
                                       << u"authenticode_publisher_mismatch"_s;
        // A text that contains no listed code falls back to the general browser_install_failed, as
        // do the next two rows.
        QTest::newRow("http status") << u"browser_archive_http_302"_s << u"browser_install_failed"_s;
        QTest::newRow("too large manifest") << u"browser_manifest_too_large"_s << u"browser_install_failed"_s;
        QTest::newRow("time-out") << u"Operation timed out"_s << u"browser_install_failed"_s;
    }
    void errorCodesMatchInTableOrder() {
        QFETCH(QString, failure);
        QFETCH(QString, code);
        // Pins the table's size, so adding or removing a code also means changing this number.
        QCOMPARE(browserInstallCodes().size(), 35);
        QCOMPARE(browserInstallErrorCode(failure), code);
    }

    void safeEntryNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("file") << u"lib/chrome.dll"_s << true;
        QTest::newRow("folder") << u"locales/"_s << true;
        // A backslash counts as a separator like a slash, so the parts on both sides are checked
        // one by one.
        QTest::newRow("backslashes") << u"lib\\chrome.dll"_s << true;
        // "console" merely starts with the device name CON. The comparison is with the whole part
        // before the dot, so this name is allowed.
        QTest::newRow("device with extension in name") << u"console.txt"_s << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("only slashes") << u"//"_s << false;
        QTest::newRow("absolute") << u"/etc/passwd"_s << false;
        QTest::newRow("double slash") << u"a//b"_s << false;
        // One step into a and two steps back would end beside the target folder, not in it.
        QTest::newRow("dot dot") << u"a/../../b"_s << false;
        QTest::newRow("dot") << u"./a"_s << false;
        QTest::newRow("drive") << u"C:/a"_s << false;
        // Windows drops dots and spaces at the end of a name, so "a." and "a" would become the
        // same folder.
        QTest::newRow("trailing dot") << u"a./b"_s << false;
        QTest::newRow("trailing space") << u"a /b"_s << false;
        QTest::newRow("device") << u"lib/NUL"_s << false;
        // Windows takes COM1 for a device even with an extension, in either case of letters.
        QTest::newRow("device with extension") << u"com1.txt"_s << false;
        // Code that reads the name as a C string would stop at the zero and see just "a", so the
        // two views of the name would disagree.
        QTest::newRow("nul character") << u"a"_s + QChar(0) + u"b"_s << false;
    }
    void safeEntryNames() {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(isSafeArchiveEntry(name), safe);
    }

    void extractionWritesTheWholeTree() {
        QTemporaryDir dir;
        const QString zip = dir.filePath(u"r.zip"_s);
        // 70,000 bytes is more than 65,536, so a copy that stopped after one block of 64 KiB would
        // be noticed in the comparison below.
        writeZip(zip, {{u"lib/"_s, {}, AE_IFDIR},
                       {u"lib/chrome.dll"_s, "dll"},
                       {u"KorvelBrowser.exe"_s, QByteArray(70000, 'e')}});
        const QString target = dir.filePath(u"stage"_s);
        QDir().mkpath(target);
        QCOMPARE(codeOf([&] { extractValidatedZip(zip, target); }), u"passed"_s);
        QFile exe(target + u"/KorvelBrowser.exe"_s);
        QVERIFY(exe.open(QIODevice::ReadOnly));
        QCOMPARE(exe.readAll(), QByteArray(70000, 'e'));
        QFile dll(target + u"/lib/chrome.dll"_s);
        QVERIFY(dll.open(QIODevice::ReadOnly));
        QCOMPARE(dll.readAll(), "dll"_ba);
    }

    // Every list starts with an acceptable member. An extractor that wrote members as it met them
    // would leave that one behind before it reached the bad one.
    void unsafeArchivesWriteNothing_data() {
        QTest::addColumn<QList<ZipMember>>("members");
        QTest::addColumn<QString>("code");
        const ZipMember good{u"KorvelBrowser.exe"_s, "exe"};
        QTest::newRow("symbolic link")
            << QList<ZipMember>{good, {u"lib"_s, "/etc", AE_IFLNK}} << u"browser_archive_path_invalid"_s;
        QTest::newRow("climbs out") << QList<ZipMember>{good, {u"a/../../x"_s, "x"}}
                                    << u"browser_archive_path_invalid"_s;
        QTest::newRow("absolute") << QList<ZipMember>{good, {u"/tmp/x"_s, "x"}}
                                  << u"browser_archive_path_invalid"_s;
        // On a file system that ignores case both names are the same file, and the second would
        // overwrite the first.
        QTest::newRow("duplicate by case")
            << QList<ZipMember>{good, {u"korvelbrowser.EXE"_s, "x"}} << u"browser_archive_path_invalid"_s;
        QTest::newRow("device name") << QList<ZipMember>{good, {u"aux.dll"_s, "x"}}
                                     << u"browser_archive_path_invalid"_s;
    }
    void unsafeArchivesWriteNothing() {
        QFETCH(QList<ZipMember>, members);
        QFETCH(QString, code);
        QTemporaryDir dir;
        const QString zip = dir.filePath(u"r.zip"_s);
        writeZip(zip, members);
        const QString target = dir.filePath(u"stage"_s);
        QDir().mkpath(target);
        QCOMPARE(codeOf([&] { extractValidatedZip(zip, target); }), code);
        // The folder is still empty although the first member was fine, so all names have to be
        // checked before the first write.
        QCOMPARE(entriesUnder(target), QStringList());
    }

    void inventoryOfAnIntactRelease() {
        const TestSigningKey key;
        ReleaseFolder release;
        release.write(key, release.inventory());
        const auto verifier = key.verifier();
        QString digest;
        QCOMPARE(codeOf([&] { digest = authenticateInventory(release.path(), verifier); }), u"passed"_s);
        // The digest ties the two steps together: the inventory compared with the files has to be
        // the one whose attestation was just accepted.
        QCOMPARE(codeOf([&] { verifyExtractedInventory(release.path(), u"1.4.2"_s, 27, digest); }),
                 u"passed"_s);
        // The sequence may be left out by a caller that has no number to compare; the version and
        // the digest are still passed.
        QCOMPARE(codeOf([&] { verifyExtractedInventory(release.path(), u"1.4.2"_s, std::nullopt, digest); }),
                 u"passed"_s);
    }

    void tamperedReleases_data() {
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<QString>("code");
        QTest::newRow("extra file") << u"extra"_s << u"browser_inventory_file_set_mismatch"_s;
        QTest::newRow("missing file") << u"missing"_s << u"browser_inventory_file_set_mismatch"_s;
        // "DLL" and "dll" both have three bytes, so the size agrees and the digest alone shows the
        // change.
        QTest::newRow("same size, other bytes") << u"bytes"_s << u"browser_inventory_file_mismatch"_s;
        QTest::newRow("link in the folder") << u"link"_s << u"browser_inventory_invalid"_s;
        QTest::newRow("inventory edited after signing")
            << u"inventory"_s << u"browser_inventory_attestation_mismatch"_s;
        QTest::newRow("attestation by another key")
            << u"foreignKey"_s << u"browser_manifest_signature_invalid"_s;
        QTest::newRow("attestation missing")
            << u"noAttestation"_s << u"browser_inventory_attestation_missing"_s;
        QTest::newRow("attestation not JSON")
            << u"attestationText"_s << u"browser_inventory_attestation_invalid"_s;
        QTest::newRow("another release") << u"version"_s << u"browser_inventory_invalid"_s;
        QTest::newRow("another sequence") << u"sequence"_s << u"browser_inventory_invalid"_s;
        QTest::newRow("no extension package") << u"noCrx"_s << u"browser_required_runtime_missing"_s;
    }
    // Changes to the file map and the inventory come before write and are therefore signed; the
    // other changes touch the finished folder. The order matters, since write would put the listed
    // files, the inventory and the attestation back.
    void tamperedReleases() {
        QFETCH(QString, tamper);
        QFETCH(QString, code);
        const TestSigningKey key;
        const TestSigningKey foreign;
        ReleaseFolder release;
        // Removed from the map before the inventory is made, so the folder and its inventory
        // agree. What remains to be refused is that a required file is absent from both.
        if (tamper == u"noCrx")
            release.files.remove(u"korvel_media_tools.crx"_s);
        Json inventory = release.inventory();
        if (tamper == u"version")
            inventory["version"] = "1.4.3";
        if (tamper == u"sequence")
            inventory["releaseSequence"] = 28;
        // Both keys carry the same id, so the id check passes and the signature itself has to give
        // the foreign key away.
        release.write(tamper == u"foreignKey" ? foreign : key, inventory);
        if (tamper == u"extra")
            writeFile(release.file(u"lib/extra.dll"_s), "x");
        if (tamper == u"missing")
            QFile::remove(release.file(u"lib/chrome.dll"_s));
        if (tamper == u"bytes")
            writeFile(release.file(u"lib/chrome.dll"_s), "DLL");
        // The link leads to a listed file in the same folder and is refused all the same. It is
        // reported as an invalid inventory, not as an extra file.
        if (tamper == u"link")
            QVERIFY(QFile::link(release.file(u"KorvelBrowser.exe"_s), release.file(u"lib/link"_s)));
        // The same JSON with line breaks and indentation: its meaning is unchanged, but its bytes
        // no longer equal those that were signed.
        if (tamper == u"inventory")
            writeFile(release.file(QString::fromLatin1(kInventoryFileName)),
                      QByteArray::fromStdString(inventory.dump(1)));
        if (tamper == u"noAttestation")
            QFile::remove(release.file(QString::fromLatin1(kAttestationFileName)));
        // The text is an array, while an attestation has to be an envelope object.
        if (tamper == u"attestationText")
            writeFile(release.file(QString::fromLatin1(kAttestationFileName)), "[1]");
        const auto verifier = key.verifier();
        QCOMPARE(codeOf([&] {
                     // If this step throws, the comparison with the files does not run, so the
                     // code belongs to the first step that refused.
                     const QString digest = authenticateInventory(release.path(), verifier);
                     verifyExtractedInventory(release.path(), u"1.4.2"_s, 27, digest);
                 }),
                 code);
    }

    void foldersMatchByPathSizeAndDigest() {
        const TestSigningKey key;
        ReleaseFolder first;
        ReleaseFolder second;
        first.write(key, first.inventory());
        second.write(key, second.inventory());
        // Ed25519 signatures are deterministic, so the attestations agree too.
        QVERIFY(directoriesMatch(first.path(), second.path()));
        // Same path and same length, so the comparison has to look at the contents.
        writeFile(second.file(u"lib/chrome.dll"_s), "DLL");
        QVERIFY(!directoriesMatch(first.path(), second.path()));
        writeFile(second.file(u"lib/chrome.dll"_s), "dll");
        // The earlier change is undone first, so the additional path Lib/chrome.dll is the one
        // difference left where the file system tells upper and lower case apart.
        writeFile(second.file(u"Lib/chrome.dll"_s), "dll");
        QVERIFY(!directoriesMatch(first.path(), second.path()));
    }

    void codeSignaturesOfEveryExecutable() {
        const TestSigningKey key;
        ReleaseFolder release;
        // The extension in capitals shows that executables are picked without regard to case.
        release.files.insert(u"lib/Helper.EXE"_s, "exe");
        release.write(key, release.inventory());
        RecordingVerifier verifier;
        QCOMPARE(codeOf([&] { QVERIFY(verifyPortableExecutables(release.path(), verifier, {})); }),
                 u"passed"_s);
        // The order in which the folder is walked is not part of the check. Sorting puts capitals
        // before small letters, which is why chrome.dll comes last. The extension package and the
        // JSON files are not in the list.
        verifier.checked.sort();
        QCOMPARE(verifier.checked, (QStringList{u"Helper.EXE"_s, u"KorvelBrowser.exe"_s, u"chrome.dll"_s}));

        verifier.refuse = u"chrome.dll"_s;
        // codeOf gives "other: PlatformException(authenticode_publisher_mismatch)", and the
        // mapping then finds the platform's code inside that text.
        QCOMPARE(
            browserInstallErrorCode(codeOf([&] { verifyPortableExecutables(release.path(), verifier, {}); })),
            u"authenticode_publisher_mismatch"_s);

        RecordingVerifier stopping;
        // The stop callback says yes from the start, yet one file is still checked, so it is
        // consulted after a file and not before the first. Stopping gives false without an
        // exception; callers must not read a quiet return as success.
        QVERIFY(!verifyPortableExecutables(release.path(), stopping, [] { return true; }));
        QCOMPARE(stopping.checked.size(), 1);
    }

    void withoutAPlatformServiceNothingPasses() {
        const TestSigningKey key;
        ReleaseFolder release;
        release.write(key, release.inventory());
        // A publisher made of blanks counts as not set and gets a code of its own.
        UnavailableBrowserArtifactVerifier unconfigured{u"  "_s};
        QCOMPARE(codeOf([&] { verifyPortableExecutables(release.path(), unconfigured, {}); }),
                 u"browser_publisher_not_configured"_s);
        // Even with a publisher set, the files are refused, because no service is there to check
        // their signatures.
        UnavailableBrowserArtifactVerifier configured{u"Tovanel"_s};
        QCOMPARE(codeOf([&] { verifyPortableExecutables(release.path(), configured, {}); }),
                 u"browser_authenticode_untrusted"_s);
        // A folder without executables is an error, not an empty success. The recording verifier
        // would accept any file, so the refusal comes from finding none.
        QTemporaryDir empty;
        RecordingVerifier verifier;
        QCOMPARE(codeOf([&] { verifyPortableExecutables(empty.path(), verifier, {}); }),
                 u"browser_executable_missing"_s);
    }
};

KORVEL_TEST_CLASS(BrowserReleaseVerificationTest);
#include "tst_browser_release_verification.moc"
