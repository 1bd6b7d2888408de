#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace korvel {

namespace bridge {
struct DownloadDaemonJobDto;
}

// The app's view of one job of the download daemon.
struct NativeDownloadDaemonJob {
    QString jobId;
    QString commandId;
    std::optional<QString> browserIntentId;
    QString url;
    QString destinationPath;
    QString state;
    qint64 revision = 0;
    qint64 downloadedBytes = 0;
    qint64 totalBytes = 0;
    std::optional<QString> errorCode;
    // Milliseconds since the Unix epoch; 0 or less when the daemon gave none.
    qint64 updatedAtMs = 0;

    static NativeDownloadDaemonJob fromDto(const bridge::DownloadDaemonJobDto& dto);
    bool operator==(const NativeDownloadDaemonJob&) const = default;
};

struct NativeDownloadDaemonEvent {
    qint64 sequence = 0;
};

// The daemon's jobs as one read saw them, up to a point of its event sequence.
struct NativeDownloadDaemonProjection {
    // Whether it comes from a good read; else it carries the last good jobs.
    bool connected = false;
    QMap<QString, NativeDownloadDaemonJob> jobs;
    // The next read asks for the events after this one.
    qint64 lastSequence = 0;

    // A later job of the same id replaces an earlier one; the events are not kept.
    static NativeDownloadDaemonProjection reconcile(const QList<NativeDownloadDaemonEvent>& events,
                                                    const QList<NativeDownloadDaemonJob>& jobs,
                                                    qint64 lastSequence);
    static NativeDownloadDaemonProjection disconnected(QMap<QString, NativeDownloadDaemonJob> jobs = {},
                                                       qint64 lastSequence = 0);
};

struct NativeDownloadDaemonCommandOutcome {
    // The job's revision after the command.
    qint64 revision = 0;
};

struct NativeDownloadDaemonCreateOutcome {
    // The job created, or the one the daemon already had for the command id.
    NativeDownloadDaemonJob job;
};

} // namespace korvel
