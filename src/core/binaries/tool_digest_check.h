#pragma once

#include <QString>
#include <optional>
#include <qcorotask.h>
#include <stdexcept>

namespace korvel {

// Tool programs carry no code signature here: a tool is trusted when its
// content still has the SHA-256 recorded when it was installed.
struct DigestVerdict {
    enum class Kind { valid, invalid, inconclusive };
    Kind kind = Kind::valid;
    // Why the file was refused or could not be checked; none when valid.
    std::optional<QString> message;
};

// Raised by a full check that could not reach a verdict on a tool's digest.
class ToolCheckInconclusive final : public std::runtime_error {
public:
    explicit ToolCheckInconclusive(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Lower-case hex SHA-256 of a file, computed on a worker thread; none when unreadable.
QCoro::Task<std::optional<QString>> fileSha256(QString path);

// Writes the install record of a program (its digest beside it).
QCoro::Task<bool> recordInstalledDigest(QString programPath);

// The recorded digest of a program, none when absent or malformed.
std::optional<QString> readRecordedDigest(const QString& programPath);

QCoro::Task<DigestVerdict> checkInstalledDigest(QString programPath);

// A one-dir build is trusted file by file: its program and every shared
// object under its folder keep the digests recorded at install.
QCoro::Task<bool> recordBundleDigests(QString programPath);
QCoro::Task<DigestVerdict> checkBundleDigests(QString programPath);

// Whether `candidatePath` has the digest recorded for `programPath`.
QCoro::Task<bool> matchesRecordedDigest(QString candidatePath, QString programPath);

} // namespace korvel
