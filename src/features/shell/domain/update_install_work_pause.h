#pragma once

#include <QSet>
#include <QString>
#include <optional>

namespace korvel {

// Work paused for a mandatory update install and still owed a resume.
struct UpdateInstallWorkPause {
    QSet<QString> executionIds;
    QSet<qint64> downloadIds;

    bool isEmpty() const { return executionIds.isEmpty() && downloadIds.isEmpty(); }
    UpdateInstallWorkPause merge(const std::optional<UpdateInstallWorkPause>& other) const;
    // {"execution_ids": [...], "download_ids": [...]}, both sorted ascending.
    QString encode() const;
    // None for an absent, blank or malformed text; members of the wrong type are skipped.
    static std::optional<UpdateInstallWorkPause> decode(const std::optional<QString>& text);
    static QString prefsKey(const QString& brandName);
    bool operator==(const UpdateInstallWorkPause&) const = default;
};

// The preference that remembers which ready update was announced.
QString updateReadyNotificationKey(const QString& brandName);
QString updateReadyFingerprint(const QString& brandName, const QString& version, const QString& checksum,
                               bool mandatory);

} // namespace korvel
