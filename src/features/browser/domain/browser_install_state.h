/*
 * Holds one snapshot of the companion browser's installation as a value that the meta-object
 * system can read by property name. The byte counters feed progress(), which in turn feeds
 * percentage(), while the optional strings reach their properties through the text accessors. The
 * phase enum sits in a namespace of its own, to which Q_NAMESPACE attaches the meta-object that
 * Q_ENUM_NS registers it with.
 */
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <optional>

namespace korvel::browser {

// Where the companion browser's installation stands; the order is the
// screen's.
namespace KorvelBrowserInstallPhaseNs {
Q_NAMESPACE
enum class KorvelBrowserInstallPhase {
    checking,
    notInstalled,
    downloading,
    installing,
    ready,
    updateAvailable,
    error,
    unsupported,
};
Q_ENUM_NS(KorvelBrowserInstallPhase)
} // namespace KorvelBrowserInstallPhaseNs
using KorvelBrowserInstallPhaseNs::KorvelBrowserInstallPhase;

// One published state of the companion browser's installation.
struct KorvelBrowserInstallState {
    Q_GADGET
    Q_PROPERTY(KorvelBrowserInstallPhase phase MEMBER phase)
    Q_PROPERTY(qint64 downloadedBytes MEMBER downloadedBytes)
    Q_PROPERTY(qint64 totalBytes MEMBER totalBytes)
    Q_PROPERTY(QString version READ versionText)
    Q_PROPERTY(QString availableVersion READ availableVersionText)
    Q_PROPERTY(QString errorCode READ errorCodeText)
    Q_PROPERTY(QString updateErrorCode READ updateErrorCodeText)
    Q_PROPERTY(int percentage READ percentage)

public:
    KorvelBrowserInstallPhase phase = KorvelBrowserInstallPhase::checking;
    qint64 downloadedBytes = 0;
    qint64 totalBytes = 0;
    std::optional<QString> version;
    // Not a property, and neither are availableReleaseSequence and executablePath: only C++ code
    // can read them.
    std::optional<qint64> releaseSequence;
    std::optional<QString> availableVersion;
    std::optional<qint64> availableReleaseSequence;
    std::optional<QString> executablePath;
    std::optional<QString> errorCode;
    std::optional<QString> updateErrorCode;

    double progress() const;
    int percentage() const;

    // A missing value reads as an empty string here; code that must tell the two apart asks the
    // optional itself.
    QString versionText() const { return version.value_or(QString()); }
    QString availableVersionText() const { return availableVersion.value_or(QString()); }
    QString errorCodeText() const { return errorCode.value_or(QString()); }
    QString updateErrorCodeText() const { return updateErrorCode.value_or(QString()); }

    // Compares every field, so a single further downloaded byte makes two states differ.
    bool operator==(const KorvelBrowserInstallState&) const = default;
};

} // namespace korvel::browser

Q_DECLARE_METATYPE(korvel::browser::KorvelBrowserInstallState)
