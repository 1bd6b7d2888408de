#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

// The hardware identity of this installation. The strong form is a salted
// hash of the machine id; the legacy form, from the host name and system
// version, only ever leaves the machine hashed.
class HardwareFingerprintService final {
public:
    HardwareFingerprintService() = delete;

    static const QStringList& machineIdPaths();
    // The first non-empty machine id of the given files, read on a worker.
    static QCoro::Task<std::optional<QString>> readMachineId(QStringList paths = machineIdPaths());
    // "desktop_v2_" and 16 hex digits of the salted hash; none without a machine id.
    static std::optional<QString> strongFingerprintOf(const std::optional<QString>& machineId, const QString& brand);
    static QCoro::Task<std::optional<QString>> generateFingerprint(QString brand);

    static QString legacyFingerprintOf(const QString& hostName, const QString& osVersion);
    static QString generateLegacyFingerprint(const QString& osVersion);
    // "desktop_lh_" and the full hex SHA-256 of the legacy fingerprint.
    static QString hashLegacyFingerprint(const QString& legacyFingerprint);
    static QString generateHashedLegacyFingerprint(const QString& osVersion);
};

} // namespace korvel
