#include "core/binaries/tool_digest_check.h"

#include "core/binaries/tools_folder.h"
#include "core/binaries/worker_task.h"
#include "core/crypto/sha256.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace korvel {

ToolCheckInconclusive::ToolCheckInconclusive(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QCoro::Task<std::optional<QString>> fileSha256(QString path)
{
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

QCoro::Task<bool> recordInstalledDigest(QString programPath)
{
    const auto digest = co_await fileSha256(programPath);
    if (!digest)
        co_return false;
    QSaveFile record(ToolFiles::digestRecord(programPath));
    if (!record.open(QIODevice::WriteOnly))
        co_return false;
    record.write(digest->toLatin1() + '\n');
    co_return record.commit();
}

std::optional<QString> readRecordedDigest(const QString& programPath)
{
    QFile record(ToolFiles::digestRecord(programPath));
    if (!record.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromLatin1(record.read(256)).trimmed();
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return text;
}

QCoro::Task<DigestVerdict> checkInstalledDigest(QString programPath)
{
    const QString file = QFileInfo(programPath).fileName();
    const auto recorded = readRecordedDigest(programPath);
    if (!recorded)
        co_return DigestVerdict{DigestVerdict::Kind::inconclusive,
                                QStringLiteral("Could not check the media tool signature of %1: no install record.").arg(file)};
    const auto actual = co_await fileSha256(programPath);
    if (!actual)
        co_return DigestVerdict{DigestVerdict::Kind::inconclusive,
                                QStringLiteral("Could not check the media tool signature of %1: unreadable.").arg(file)};
    if (*actual != *recorded)
        co_return DigestVerdict{DigestVerdict::Kind::invalid,
                                QStringLiteral("Signature verification failed: %1 does not match the SHA-256 recorded at "
                                               "install.")
                                    .arg(file)};
    co_return DigestVerdict{};
}

QCoro::Task<bool> matchesRecordedDigest(QString candidatePath, QString programPath)
{
    const auto recorded = readRecordedDigest(programPath);
    if (!recorded)
        co_return false;
    const auto actual = co_await fileSha256(candidatePath);
    co_return actual && *actual == *recorded;
}

} // namespace korvel
