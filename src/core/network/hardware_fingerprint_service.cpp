/*
 * Derives identifiers for this machine in two forms. The strong one reads the machine id on a
 * worker and hashes it with a salt made from the brand. The legacy one folds host name and system
 * version into 32 bits and appends the host name, and that text can then be hashed with SHA-256.
 * The functions ending in "Of" work on their arguments alone, while the generate functions feed
 * them from the system.
 */
#include "core/network/hardware_fingerprint_service.h"

#include "core/crypto/sha256.h"
#include "core/logging/app_logger.h"
#include "core/utils/files/worker.h"

#include <QFile>
#include <QSysInfo>

namespace korvel {

namespace {

QString sha256Hex(const QString& text)
{
    crypto::Sha256 hasher;
    const QByteArray bytes = text.toUtf8();
    hasher.update(std::string_view(bytes.constData(), size_t(bytes.size())));
    return QString::fromStdString(crypto::toHex(hasher.finish()));
}

// The same on every run of a brand: its name and a fixed suffix.
QString fingerprintSalt(const QString& brand)
{
    // Changing the suffix gives every machine a new strong fingerprint.
    return brand + QStringLiteral("-hw-salt-v2");
}

} // namespace

const QStringList& HardwareFingerprintService::machineIdPaths()
{
    static const QStringList paths{QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")};
    return paths;
}

QCoro::Task<std::optional<QString>> HardwareFingerprintService::readMachineId(QStringList paths)
{
    // The lambda holds its own copy of the list, since it runs on another thread.
    auto read = [paths]() -> std::optional<QString> {
        for (const QString& path : paths) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // A file with nothing but blanks is passed over like one that cannot be opened. The
            // read stops at 4096 bytes.
            const QString id = QString::fromUtf8(file.read(4096)).trimmed();
            if (!id.isEmpty())
                return id;
        }
        return std::nullopt;
    };
    co_return co_await runOnWorker(std::move(read));
}

std::optional<QString> HardwareFingerprintService::strongFingerprintOf(const std::optional<QString>& machineId,
                                                                       const QString& brand)
{
    if (!machineId || machineId->isEmpty()) {
        appLogger().warning(QStringLiteral("Platform UUID extraction returned empty"));
        return std::nullopt;
    }
    // Brand "acme" and id "12ab" hash the text "acme-hw-salt-v2:12ab"; the first 16 hex digits
    // keep 64 of the 256 bits.
    return QStringLiteral("desktop_v2_") + sha256Hex(fingerprintSalt(brand) + QLatin1Char(':') + *machineId).left(16);
}

QCoro::Task<std::optional<QString>> HardwareFingerprintService::generateFingerprint(QString brand)
{
    try {
        const QStringList paths = machineIdPaths();
        auto reading = readMachineId(paths);
        const std::optional<QString> machineId = co_await std::move(reading);
        co_return strongFingerprintOf(machineId, brand);
    } catch (const std::exception& error) {
        // A failed read ends without a fingerprint, just as a missing id does; only the logged
        // text tells them apart.
        appLogger().warning(QStringLiteral("Hardware fingerprint generation failed: ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

QString HardwareFingerprintService::legacyFingerprintOf(const QString& hostName, const QString& osVersion)
{
    const QString source = hostName + QStringLiteral("-windows-") + osVersion;
    // The hash runs over UTF-16 units and relies on unsigned wraparound at 32 bits. For "ab" it
    // goes from 0 to 97 to 97 * 31 + 98 = 3105, printed as 00000c21.
    quint32 h = 0;
    for (const QChar unit : source)
        h = h * 31u + unit.unicode();
    // The number is filled in first because its digits cannot contain a place marker, while a host
    // name put in first might.
    return QStringLiteral("desktop_%1_%2").arg(h, 8, 16, QLatin1Char('0')).arg(hostName);
}

QString HardwareFingerprintService::generateLegacyFingerprint(const QString& osVersion)
{
    return legacyFingerprintOf(QSysInfo::machineHostName(), osVersion);
}

QString HardwareFingerprintService::hashLegacyFingerprint(const QString& legacyFingerprint)
{
    return QStringLiteral("desktop_lh_") + sha256Hex(legacyFingerprint);
}

QString HardwareFingerprintService::generateHashedLegacyFingerprint(const QString& osVersion)
{
    return hashLegacyFingerprint(generateLegacyFingerprint(osVersion));
}

} // namespace korvel
