#pragma once

#include "features/download_runtime/domain/runtime/playlist_session.h"
#include "features/download_runtime/domain/runtime/user_text.h"
#include "features/download_model/domain/entities/download_records.h"
#include "features/downloads/domain/state/download_status_counts.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace korvel {

// The published state of the downloads notifier. Every change is a whole new
// value; `copyWith` clears the error unless the change passes one back.
class DownloadsState {
    Q_GADGET
    QML_VALUE_TYPE(downloadsState)
    QML_UNCREATABLE("Read from DownloadsNotifier")
    Q_PROPERTY(int downloadCount READ downloadCount)
    Q_PROPERTY(bool hasError READ hasError)
    Q_PROPERTY(QString errorKey READ errorKey)
    Q_PROPERTY(QString errorText READ errorText)
    // Named values for the text's placeholders, a map as L10n.tr.named takes it.
    Q_PROPERTY(QVariantMap errorArguments READ errorArguments)
    Q_PROPERTY(int clearableFailedCount READ clearableFailedCount)
    Q_PROPERTY(QList<qint64> waitingForSlotIdList READ waitingForSlotIdList)
    Q_PROPERTY(QList<qint64> smartBoostedIdList READ smartBoostedIdList)

public:
    // A field left empty keeps its value, except `error`, which is cleared.
    struct Change {
        std::optional<DownloadRecords> downloads;
        // The counts of `downloads`, where the caller counted them already:
        // the state takes them as its own and does not count the list again.
        std::optional<DownloadStatusCounts> downloadCounts;
        std::optional<std::optional<UserText>> error;
        std::optional<QSet<qint64>> fileMissingIds;
        std::optional<QSet<qint64>> smartBoostedIds;
        std::optional<std::optional<PlaylistSession>> activePlaylist;
        std::optional<QSet<qint64>> waitingForSlotIds;

        static Change showing(UserText error) {
            Change change;
            change.error = std::optional<UserText>(std::move(error));
            return change;
        }
    };

    // A download whose record is unchanged keeps the very record it had.
    DownloadRecords downloads;
    // Grows with every new list of downloads. `changedDownloadIds` names the
    // downloads added or changed since the list one revision before, so a
    // reader that saw that list compares only their records. The first list
    // after an empty one names none and is two revisions on: read it whole.
    quint64 downloadsRevision = 0;
    QSet<qint64> changedDownloadIds;
    std::optional<UserText> error;
    QSet<qint64> fileMissingIds;
    QSet<qint64> smartBoostedIds;
    std::optional<PlaylistSession> activePlaylist;
    QSet<qint64> waitingForSlotIds;

    DownloadsState copyWith(Change change) const;

    int downloadCount() const { return int(downloads.size()); }
    bool hasError() const { return error.has_value(); }
    QString errorKey() const { return error ? error->key : QString(); }
    QString errorText() const { return error ? error->text : QString(); }
    QVariantMap errorArguments() const;
    // Failed rows, except those whose replay waits for a slot.
    int clearableFailedCount() const;
    // The downloads by status, counted at the first ask for each list.
    const DownloadStatusCounts& statusCounts() const;
    Q_INVOKABLE bool isFileMissing(qint64 id) const { return fileMissingIds.contains(id); }
    Q_INVOKABLE bool isWaitingForSlot(qint64 id) const { return waitingForSlotIds.contains(id); }
    Q_INVOKABLE bool isSmartBoosted(qint64 id) const { return smartBoostedIds.contains(id); }
    QList<qint64> waitingForSlotIdList() const;
    QList<qint64> smartBoostedIdList() const;

    bool operator==(const DownloadsState&) const = default;

private:
    // The counts of the list they were made of. Derived from `downloads`,
    // so every two of them count as equal.
    struct CountedList {
        DownloadRecords list;
        std::optional<DownloadStatusCounts> counts;
        bool operator==(const CountedList&) const { return true; }
    };
    mutable CountedList m_counted;
};

} // namespace korvel

Q_DECLARE_METATYPE(korvel::DownloadsState)
