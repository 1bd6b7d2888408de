/*
 * Records SHA-256 digests of an installed tool and later compares the files on disk with them. A
 * single program has a record with one digest; a one-dir build has a record with a line for the
 * program and for each shared object. A mismatch is reported as invalid, while a missing or
 * malformed record, or a file that cannot be hashed, is inconclusive. Recording has to come first,
 * since a check does not create the record. Hashing runs on a worker.
 */
#include "core/binaries/tool_digest_check.h"

#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_system_exception.h"
#include "core/binaries/tools_folder.h"
#include "core/utils/files/worker.h"
#include "core/crypto/sha256.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <map>

namespace korvel {
namespace {

DigestVerdict uncheckable(const QString& file, const QString& why)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the file name is not
    // taken for a placeholder.
    return DigestVerdict{DigestVerdict::Kind::inconclusive,
                         QStringLiteral("Could not check the media tool signature of %1: %2.").arg(file, why)};
}

bool writeRecord(const QString& path, const QByteArray& bytes)
{
    try {
        writeFileDurably(path, bytes);
        return true;
    } catch (const FileSystemException&) {
        return false;
    }
}

} // namespace

ToolCheckInconclusive::ToolCheckInconclusive(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QCoro::Task<std::optional<QString>> fileSha256(QString path)
{
    // Shared with the worker, so the string lives until both sides are done with it; it is read
    // only after the wait.
    auto digest = std::make_shared<QString>();
    try {
        auto hashing = runOnWorker([path, digest] {
            *digest = QString::fromStdString(crypto::sha256FileHex(QFile::encodeName(path).toStdString()));
        });
        co_await std::move(hashing);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    co_return QString(*digest);
}

// Hashes the program as it lies on disk now, so call it once the final file is in place. False
// means that the file could not be hashed or the record not written.
QCoro::Task<bool> recordInstalledDigest(QString programPath)
{
    const auto digest = co_await fileSha256(programPath);
    if (!digest)
        co_return false;
    co_return writeRecord(ToolFiles::digestRecord(programPath), digest->toLatin1() + '\n');
}

std::optional<QString> readRecordedDigest(const QString& programPath)
{
    QFile record(ToolFiles::digestRecord(programPath));
    if (!record.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A record is 64 digits and a newline, 65 bytes, well within the 256 read. The newline is
    // trimmed; uppercase digits do not match and give none.
    const QString text = QString::fromLatin1(record.read(256)).trimmed();
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return text;
}

QCoro::Task<DigestVerdict> checkInstalledDigest(QString programPath)
{
    const QString file = QFileInfo(programPath).fileName();
    // Read first, so that a program without a record is not hashed for nothing.
    const auto recorded = readRecordedDigest(programPath);
    if (!recorded)
        co_return uncheckable(file, QStringLiteral("no install record"));
    const auto actual = co_await fileSha256(programPath);
    if (!actual)
        co_return uncheckable(file, QStringLiteral("unreadable"));
    if (*actual != *recorded)
        co_return DigestVerdict{DigestVerdict::Kind::invalid,
                                QStringLiteral("Signature verification failed: %1 does not match the SHA-256 recorded at "
                                               "install.")
                                    .arg(file)};
    co_return DigestVerdict{};
}

namespace {
using FileDigests = std::map<QString, QString>;

// The program first, then every shared object of the build, by path relative to the build folder.
QStringList programFilesOf(const QString& programPath)
{
    const QFileInfo program(programPath);
    const QDir build = program.dir();
    QStringList files{program.fileName()};
    QDirIterator walk(build.path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString relative = build.relativeFilePath(walk.next());
        const QString name = walk.fileName();
        // Takes libx.so and libx.so.6 but not libx.sox. The program already heads the list and is
        // not added twice.
        if (relative != program.fileName() && (name.endsWith(QLatin1String(".so")) || name.contains(QLatin1String(".so."))))
            files << relative;
    }
    return files;
}

// One "s" longer than the single-program record, so both kinds can exist for the same path.
QString bundleRecordPath(const QString& programPath) { return ToolFiles::digestRecord(programPath) + QStringLiteral("s"); }

// All or nothing: one file that fails to hash gives none for the whole build. The map sorts by
// path, so the order of the directory walk does not show in the record.
QCoro::Task<std::optional<FileDigests>> hashProgramFiles(QString programPath)
{
    auto digests = std::make_shared<FileDigests>();
    try {
        auto hashing = runOnWorker([programPath, digests] {
            const QDir build = QFileInfo(programPath).dir();
            for (const QString& relative : programFilesOf(programPath))
                (*digests)[relative] = QString::fromStdString(
                    crypto::sha256FileHex(QFile::encodeName(build.filePath(relative)).toStdString()));
        });
        co_await std::move(hashing);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    co_return FileDigests(*digests);
}

// One malformed line voids the whole record, and a record without lines counts as none. When a
// path occurs twice, the later line wins.
std::optional<FileDigests> readBundleRecord(const QString& programPath)
{
    QFile record(bundleRecordPath(programPath));
    if (!record.open(QIODevice::ReadOnly))
        return std::nullopt;
    static const QRegularExpression line(QStringLiteral("^([0-9a-f]{64})  (.+)$"));
    FileDigests digests;
    for (const QString& text : QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto match = line.match(text);
        if (!match.hasMatch())
            return std::nullopt;
        digests[match.captured(2)] = match.captured(1);
    }
    if (digests.empty())
        return std::nullopt;
    return digests;
}
} // namespace

QCoro::Task<bool> recordBundleDigests(QString programPath)
{
    const auto digests = co_await hashProgramFiles(programPath);
    if (!digests)
        co_return false;
    QByteArray lines;
    // Digest, two spaces, relative path: the form that the pattern in readBundleRecord expects, so
    // the two must change together.
    for (const auto& [relative, digest] : *digests)
        lines += (digest + QStringLiteral("  ") + relative + QLatin1Char('\n')).toUtf8();
    co_return writeRecord(bundleRecordPath(programPath), lines);
}

QCoro::Task<DigestVerdict> checkBundleDigests(QString programPath)
{
    const QString file = QFileInfo(programPath).fileName();
    const auto recorded = readBundleRecord(programPath);
    if (!recorded)
        co_return uncheckable(file, QStringLiteral("no install record"));
    const auto actual = co_await hashProgramFiles(programPath);
    if (!actual)
        co_return uncheckable(file, QStringLiteral("unreadable"));
    const auto refuse = [](const QString& relative) {
        return DigestVerdict{DigestVerdict::Kind::invalid,
                             QStringLiteral("Signature verification failed: %1 does not match the SHA-256 recorded at "
                                            "install (%2).")
                                 .arg(QFileInfo(relative).fileName(), relative)};
    };
    // This pass finds changed and added files, the next one missing files. With a and b recorded,
    // a build holding a and c is refused at c, and one holding only a is refused at b.
    for (const auto& [relative, digest] : *actual) {
        const auto expected = recorded->find(relative);
        if (expected == recorded->end() || expected->second != digest)
            co_return refuse(relative);
    }
    for (const auto& entry : *recorded) {
        if (!actual->contains(entry.first))
            co_return refuse(entry.first);
    }
    co_return DigestVerdict{};
}

// Compares the candidate with the digest recorded for `programPath`, not with that program's
// present bytes. False also covers a missing record and a candidate that cannot be hashed.
QCoro::Task<bool> matchesRecordedDigest(QString candidatePath, QString programPath)
{
    const auto recorded = readRecordedDigest(programPath);
    if (!recorded)
        co_return false;
    const auto actual = co_await fileSha256(candidatePath);
    co_return actual && *actual == *recorded;
}

} // namespace korvel
