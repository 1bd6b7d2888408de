#pragma once

#include "core/platform/timer_source.h"
#include "core/services/session/session_record.h"
#include "core/utils/files/latest_file_writer.h"
#include "core/utils/files/serial_worker.h"

#include <QList>
#include <functional>
#include <memory>

namespace korvel {

// Leaves on disk a record of every run of the main window: that it runs, what
// it was doing, when it was last alive and, after an orderly end, why. At the
// next start the records of earlier runs are handed on for evaluation. Every
// file operation swallows its errors. The disk is waited for on one worker,
// in the order the writes were asked for, so the window never waits for it:
// the list of earlier runs reaches the disk before this run's record. The
// start puts both in place on the calling thread too, unflushed, so a crash
// right after it still finds this run's record. The end stamp waits for the
// worker and is written durably on the calling thread, so it has reached the
// disk before the process ends itself.
class SessionMarker final {
public:
    struct Options {
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<TimerSource> timers;
        std::function<qint64()> processId;
        // A pool thread of its own when none is given.
        std::shared_ptr<SerialWorker> writer;
    };

    explicit SessionMarker(Options options);
    ~SessionMarker();
    SessionMarker(const SessionMarker&) = delete;
    SessionMarker& operator=(const SessionMarker&) = delete;

    // The marker of this process, on the system clock and the Qt event loop.
    static SessionMarker& instance();

    // Starts this run's record and answers the earlier runs still to be
    // evaluated, oldest first, at most 10.
    QList<SessionRecord> start(const QString& version, const QString& build, const QString& signalsFolder,
                               const QString& stampFolder, const QString& stampPrefix);
    void startHeartbeat();
    void touch();
    void setActivity(SessionActivity activity);
    void setBootTime(Instant bootAt);
    // Marks this run as ended; the first reason wins.
    void stampEnded(const QString& reason);

    QList<SessionRecord> readPending() const;
    void acknowledge(const QList<SessionRecord>& runs);
    void sweepStaleNativeStamps(const QString& stampFolder, const QString& stampPrefix) const;
    const std::optional<SessionRecord>& current() const { return m_current; }
    // Returns once every write asked for so far is on disk.
    void waitUntilWritten() const;

    // The end reason of a quit requested from the named source.
    static QString quitStampReason(const QString& source);
    // The previous run's record with a session-end stamp of the host applied.
    static std::optional<SessionRecord> applyNativeSessionEndStamp(std::optional<SessionRecord> record,
                                                                  const QString& stampFolder,
                                                                  const QString& stampPrefix);
    // When the machine booted, from the time it has been up; none when unknown.
    static std::optional<Instant> systemBootTime(const Clock& clock);

private:
    bool canWrite() const { return m_current && !m_signalsFolder.isEmpty() && m_current->isRunning(); }
    enum class When { now, soon };
    void writeCurrent(When when) const;
    // Posted to the writer, like the updates of the record.
    void writePending(const QList<SessionRecord>& runs) const;
    QString signalsFile(const QString& name) const;

    Options m_options;
    QString m_signalsFolder;
    std::optional<SessionRecord> m_current;
    std::unique_ptr<LatestFileWriter> m_currentFile;
    std::unique_ptr<TimerSource::Handle> m_heartbeat;
    std::unique_ptr<TimerSource::Handle> m_sweep;
};

} // namespace korvel
