#include "features/media_output/data/pending_probe.h"

#include "core/errors/result.h"
#include "core/utils/async/detach.h"
#include "core/utils/process/process_cancellation.h"
#include "features/media_output/data/ffprobe_document.h"
#include "features/media_output/data/linked_cancellation.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace korvel {
namespace {

// ffprobe reads its input as a list of one resource; the list's entries
// are tokens, so the path goes in single quotes, each of its own quotes
// closed, escaped and opened again.
QByteArray listEntry(const QString& path) {
    QByteArray quoted = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    quoted.replace('\'', QByteArrayLiteral("'\\''"));
    return QByteArrayLiteral("file:'") + quoted + QByteArrayLiteral("'\n");
}

// A write to a pipe whose reader has ended raises SIGPIPE, which ends the
// process unless something ignores it. The signal is held back for the
// write, and one the write raised is taken before it is let through again.
bool writeWithoutSignal(int fd, const QByteArray& bytes) {
    sigset_t pipeSignal;
    ::sigemptyset(&pipeSignal);
    ::sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    sigset_t pending;
    ::sigpending(&pending);
    const bool raisedBefore = ::sigismember(&pending, SIGPIPE) == 1;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    if (!written && errno == EPIPE && !raisedBefore) {
        const timespec now{};
        ::sigtimedwait(&pipeSignal, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written;
}

QCoro::Task<> settle(QCoro::Task<ProcessResult> run) {
    co_await caught(std::move(run));
}

} // namespace

PendingProbe::PendingProbe(int reader, int writer, std::shared_ptr<ProcessCancellation> stop,
                           QStringList arguments)
    : m_reader(reader)
    , m_writer(writer)
    , m_stop(std::move(stop))
    , m_arguments(std::move(arguments)) {}

std::unique_ptr<PendingProbe> PendingProbe::start(const QString& ffprobe, const QStringList& arguments,
                                                  std::chrono::milliseconds timeLimit,
                                                  const std::shared_ptr<ProcessCancellation>& cancellation) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return nullptr;
    std::unique_ptr<PendingProbe> pending(
        new PendingProbe(ends[0], ends[1], linkedCancellation(cancellation), arguments));
    // The reading end is inherited by ffprobe alone: it is open across exec
    // only while ffprobe starts, which happens before the run's first wait.
    ::fcntl(ends[0], F_SETFD, 0);
    ProcessTimeoutRunOptions options;
    options.cancellation = pending->m_stop;
    options.answer = std::make_shared<FfprobeDocument>();
    pending->m_run = ProcessHelper::runDirectWithTimeout(ffprobe, QStringList(arguments) << pending->input(),
                                                         timeLimit, std::move(options));
    ::close(ends[0]);
    return pending;
}

PendingProbe::~PendingProbe() {
    stopWatching();
    closeWriter();
    if (!m_run)
        return;
    m_stop->cancel();
    detach(settle(std::move(*m_run)), QCoreApplication::instance());
}

const QStringList& PendingProbe::arguments() const {
    return m_arguments;
}

QString PendingProbe::input() const {
    return QStringLiteral("concatf:/dev/fd/") + QString::number(m_reader);
}

void PendingProbe::closeWriter() {
    if (m_writer >= 0)
        ::close(m_writer);
    m_writer = -1;
}

void PendingProbe::handOverOnClose(const QString& path) {
    stopWatching();
    const QFileInfo file(path);
    const int closes = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (closes < 0)
        return;
    if (::inotify_add_watch(closes, QFile::encodeName(file.absolutePath()).constData(), IN_CLOSE_WRITE) < 0) {
        ::close(closes);
        return;
    }
    m_closes = closes;
    m_watched = path;
    m_closeNotifier = std::make_unique<QSocketNotifier>(closes, QSocketNotifier::Read);
    QObject::connect(m_closeNotifier.get(), &QSocketNotifier::activated, m_closeNotifier.get(),
                     [this] { takeCloses(); });
}

void PendingProbe::takeCloses() {
    const QByteArray name = QFile::encodeName(QFileInfo(m_watched).fileName());
    alignas(inotify_event) char events[4096];
    bool closed = false;
    ssize_t length = 0;
    while ((length = ::read(m_closes, events, sizeof events)) > 0) {
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            closed = closed || (event->len > 0 && std::strcmp(event->name, name.constData()) == 0);
            at += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
        }
    }
    if (!closed)
        return;
    const QString path = m_watched;
    stopWatching();
    const std::optional<MediaProbeCache::Identity> identity = MediaProbeCache::identityOf(path);
    if (identity && handOver(path))
        m_closed = Closed{path, *identity};
}

void PendingProbe::stopWatching() {
    m_closeNotifier.reset();
    if (m_closes >= 0)
        ::close(m_closes);
    m_closes = -1;
    m_watched.clear();
}

// The entry waits in the pipe for ffprobe however far its start has come.
// A pipe whose reader has ended fails the write.
bool PendingProbe::handOver(const QString& path) {
    if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')))
        return false;
    const bool written = writeWithoutSignal(m_writer, listEntry(path));
    closeWriter();
    return written;
}

QCoro::Task<ProcessResult> PendingProbe::takeRun() {
    QCoro::Task<ProcessResult> run = std::move(*m_run);
    m_run.reset();
    return run;
}

// The probe is not touched after the await: its run is taken out first.
QCoro::Task<std::optional<ProcessResult>> PendingProbe::read(QString path) {
    const bool handed =
        m_closed ? m_closed->path == path && MediaProbeCache::identityOf(path) == m_closed->identity
                 : handOver(path);
    stopWatching();
    if (!handed) {
        closeWriter();
        m_stop->cancel();
    }
    QCoro::Task<ProcessResult> run = takeRun();
    if (handed)
        co_return co_await std::move(run);
    co_await caught(std::move(run));
    co_return std::nullopt;
}

} // namespace korvel
