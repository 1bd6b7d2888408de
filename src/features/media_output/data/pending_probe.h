#pragma once

#include "core/utils/process/process_helper.h"
#include "features/media_output/data/media_probe_cache.h"

#include <QCoroTask>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

namespace korvel {

class ProcessCancellation;

// An ffprobe started before the file it is to read is finished. It loads
// while the file is being written and waits on a pipe for the file's path,
// so the probe of a file that was just made costs its reading only: most of
// a probe of a file's header is ffprobe starting up.
class PendingProbe final {
public:
    // `arguments` come before the input. The run stops with `cancellation`
    // and after `timeLimit` from now. None when no pipe can be made.
    static std::unique_ptr<PendingProbe> start(const QString& ffprobe, const QStringList& arguments,
                                               std::chrono::milliseconds timeLimit,
                                               const std::shared_ptr<ProcessCancellation>& cancellation);
    // Stops a run that was never read.
    ~PendingProbe();

    PendingProbe(const PendingProbe&) = delete;
    PendingProbe& operator=(const PendingProbe&) = delete;

    // Hands `path` over as soon as its writer closes it after writing, in
    // place of when the writer has exited: a writer's own ending takes
    // milliseconds more. Only one writer may write the file, in a folder
    // where nothing else closes a file of that name.
    void handOverOnClose(const QString& path);

    // The finished file's probe, taken as soon as ffprobe's document is
    // whole. None when ffprobe was no longer waiting for
    // a path, the path does not fit on one line, or the file changed after
    // it was handed over on its close: the run is then stopped, and the file
    // is to be probed as usual.
    QCoro::Task<std::optional<ProcessResult>> read(QString path);

    // The input as ffprobe's own messages name it.
    QString input() const;
    // The options the run was started with.
    const QStringList& arguments() const;

private:
    PendingProbe(int reader, int writer, std::shared_ptr<ProcessCancellation> stop, QStringList arguments);

    bool handOver(const QString& path);
    void closeWriter();
    void takeCloses();
    void stopWatching();
    QCoro::Task<ProcessResult> takeRun();

    int m_reader;
    int m_writer;
    std::shared_ptr<ProcessCancellation> m_stop;
    QStringList m_arguments;
    std::optional<QCoro::Task<ProcessResult>> m_run;
    // The folder's close-after-write events, while a close is awaited.
    int m_closes = -1;
    std::unique_ptr<QSocketNotifier> m_closeNotifier;
    QString m_watched;
    // The file handed over on its close, as it was then.
    struct Closed {
        QString path;
        MediaProbeCache::Identity identity;
    };
    std::optional<Closed> m_closed;
};

} // namespace korvel
