/*
 * Installs a speech engine and its models in one folder and runs one transcription at a time. A
 * run has ffmpeg extract the sound to a WAV file, lets the engine write subtitles from it and
 * copies them to last.srt. A set m_stop marks the service as busy: transcribe() sets it and run()
 * clears it. Progress and failures reach the caller through its listener. The run's coroutines
 * hold a Lifetime and test it after waiting, because the service may be destroyed meanwhile.
 */
#include "features/conversion/data/whisper_service.h"

#include "core/binaries/tools_folder.h"
#include "core/config/build_constants.h"
#include "core/errors/app_exception.h"
#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/platform/path_service.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"
#include "core/utils/process/process_helper.h"
#include "core/utils/required_port.h"
#include "features/conversion/data/conversion_process_runner.h"
#include "features/conversion/data/job_workspace.h"
#include "features/conversion/data/pinned_download.h"
#include "features/conversion/data/whisper_engine_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QtConcurrent>
#include <qcorofuture.h>
#include <stdexcept>

namespace korvel {

namespace {

// ffmpeg and the engine share this id; they run one after the other, never side by side.
const QString kRunId = QStringLiteral("whisper");

// The engine finds its libraries in its own folder.
class EngineFolderStarter final : public ConversionProcessStarter {
public:
    explicit EngineFolderStarter(QString binDir)
        : m_binDir(std::move(binDir)) {}
    QCoro::Task<std::unique_ptr<QProcess>> start(const QString& executable, const QStringList& arguments,
                                                 std::optional<QString> workingDirectory) override {
        ProcessEnvironment environment;
        // The runner starts ffmpeg through this class too; the library path is set only for
        // programs in the engine's folder, so ffmpeg is not pointed at the engine's libraries.
        if (QFileInfo(executable).absolutePath() == QFileInfo(m_binDir).absoluteFilePath())
            environment.insert(QStringLiteral("LD_LIBRARY_PATH"), m_binDir);
        co_return co_await ProcessHelper::start(executable, arguments, environment, std::move(workingDirectory));
    }

private:
    QString m_binDir;
};

WhisperProgress failure(const QString& text) {
    return {0.0, QString(), std::nullopt, text};
}

// What the pinned download tells, handed to the caller's listener; every
// download has one.
std::function<void(double)> progressTo(std::shared_ptr<WhisperFetchListener> listener) {
    if (!listener)
        throw std::invalid_argument("WhisperService: a download needs its listener");
    return [listener = std::move(listener)](double fraction) { listener->fetched(fraction); };
}

} // namespace

QString whisperModelName(WhisperQuality quality) {
    // `best` leaves the switch for the last return, which also gives a name for a value outside
    // the enum.
    switch (quality) {
    case WhisperQuality::fast:
        return QStringLiteral("base-q5_1");
    case WhisperQuality::balanced:
        return QStringLiteral("small-q5_1");
    case WhisperQuality::best:
        break;
    }
    return QStringLiteral("medium-q5_0");
}

WhisperSources WhisperSources::configured() {
    return {QString::fromUtf8(build::kWhisperEngineUrl), QString::fromUtf8(build::kWhisperEngineSha256),
            QString::fromUtf8(build::kWhisperModelBase)};
}

WhisperRun::WhisperRun(std::shared_ptr<ProcessCancellation> stop)
    : m_stop(std::move(stop)) {}

// Dropping the last handle cancels its run. A caller that wants the run to go on without a handle
// passes it to finishUnheard().
WhisperRun::~WhisperRun() {
    stop();
}

void WhisperRun::stop() {
    if (!m_stop->isCompleted())
        m_stop->cancel();
}

// root() reads m_supportFolder while m_runner is being built, so m_supportFolder must be declared
// before m_runner.
WhisperService::WhisperService(QString supportFolder, WhisperSources sources, ToolsHttp http,
                               std::shared_ptr<const PathService> paths, QObject* parent)
    : QObject(parent)
    , m_supportFolder(std::move(supportFolder))
    , m_sources(std::move(sources))
    , m_http(std::move(http))
    , m_paths(std::move(paths))
    , m_runner(std::make_unique<ConversionProcessRunner>(
          std::make_shared<EngineFolderStarter>(QDir(root()).filePath(QStringLiteral("bin"))), nullptr)) {}

WhisperService::~WhisperService() = default;

QString WhisperService::root() const {
    return QDir(m_supportFolder).filePath(QStringLiteral("whisper"));
}

QString WhisperService::enginePath() const {
    return QDir(root()).filePath(QStringLiteral("bin/whisper-cli"));
}

QCoro::Task<bool> WhisperService::hasEngine() {
    // This check also creates the root folder. The download writes its part file there and does
    // not make the folder itself, so ensureEngine() must ask here first.
    QDir().mkpath(root());
    // A missing file has size 0, so one comparison covers both an absent engine and a stub that is
    // too small.
    co_return QFileInfo(enginePath()).size() >= kMinEngineBytes;
}

QCoro::Task<bool> WhisperService::ensureEngine(std::shared_ptr<WhisperFetchListener> listener) {
    // Comes before the presence check, so a null listener fails even when the engine is already
    // installed.
    std::function<void(double)> progress = progressTo(std::move(listener));
    const bool present = co_await hasEngine();
    if (present)
        co_return true;
    std::function<QCoro::Task<bool>()> work = [this, progress] { return downloadEngine(progress); };
    co_return co_await m_engineDownload.run(std::move(work));
}

QCoro::Task<bool> WhisperService::downloadEngine(std::function<void(double)> progress) {
    const Lifetime life(this);
    if (m_sources.engineArchiveUrl.isEmpty()) {
        appLogger().info(QStringLiteral("[Whisper] No source of the speech engine is configured"));
        co_return false;
    }
    const QString archive = QDir(root()).filePath(QStringLiteral("whisper-bin-x64.zip"));
    // The configured address is tried first, then its mirrors. The digest stays required, so
    // whichever source answers must deliver the same bytes.
    PinnedDownload what{QStringList{m_sources.engineArchiveUrl} + githubMirrorChain(m_sources.engineArchiveUrl),
                        m_sources.engineSha256, kMinEngineBytes};
    what.receiveTimeout = std::chrono::seconds(1200);
    what.logTag = QStringLiteral("[Whisper]");
    const QString part = archive + QStringLiteral(".part");
    const bool fetched = co_await fetchPinned(m_http, what, part, progress);
    if (!fetched || !life)
        co_return false;
    // QFile::rename does not overwrite, so an archive left from before has to go first.
    QFile::remove(archive);
    QFile::rename(part, archive);
    const QString bin = QDir(root()).filePath(QStringLiteral("bin"));
    std::optional<QString> unpackFailure;
    // Unpacking blocks, so it runs on a worker thread. The lambda holds copies of two paths and
    // nothing of the service, and can therefore finish after the service is gone. Exceptions come
    // back as text for the log.
    auto unpacking = QtConcurrent::run([archive, bin]() -> std::optional<QString> {
        try {
            unpackWhisperEngine(archive, bin);
            return std::nullopt;
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
    });
    unpackFailure = co_await std::move(unpacking);
    // The service may have been destroyed while the worker ran; root() and the engine check below
    // need it alive.
    if (!life)
        co_return false;
    if (unpackFailure) {
        appLogger().error(QStringLiteral("[Whisper] Could not unpack the engine: ") + *unpackFailure);
        // The archive is deleted after success and failure alike, so a later attempt fetches a
        // fresh one.
        QFile::remove(archive);
        co_return false;
    }
    QFile::remove(archive);
    // Success is judged by the program on disk: an unpacked file below kMinEngineBytes still gives
    // false.
    co_return co_await hasEngine();
}

QCoro::Task<bool> WhisperService::hasModel(WhisperQuality quality) {
    const QString path = co_await modelPath(quality);
    // Size alone decides, and a missing model counts as 0 bytes.
    co_return QFileInfo(path).size() >= kMinModelBytes;
}

QCoro::Task<bool> WhisperService::ensureModel(WhisperQuality quality,
                                              std::shared_ptr<WhisperFetchListener> listener) {
    const std::function<void(double)> progress = progressTo(std::move(listener));
    const bool present = co_await hasModel(quality);
    if (present)
        co_return true;
    const QString target = co_await modelPath(quality);
    if (m_sources.modelBaseUrl.isEmpty())
        co_return false;
    // Models are data the engine reads, fetched from one source by size.
    PinnedDownload what{{m_sources.modelBaseUrl + QStringLiteral("ggml-") + whisperModelName(quality) +
                         QStringLiteral(".bin")},
                        QString(), kMinModelBytes, 4LL * 1024 * 1024 * 1024};
    // The body is then accepted by size only, from kMinModelBytes up to 4 GiB.
    what.requireDigest = false;
    what.receiveTimeout = std::chrono::seconds(1200);
    what.logTag = QStringLiteral("[Whisper]");
    // The ".part" name keeps an unfinished download from being taken for a model by hasModel().
    const QString part = target + QStringLiteral(".part");
    if (!co_await fetchPinned(m_http, what, part, progress))
        co_return false;
    // Needed because the rename fails when the target exists, such as a model file that was too
    // small.
    QFile::remove(target);
    co_return QFile::rename(part, target);
}

QCoro::Task<QString> WhisperService::modelPath(WhisperQuality quality) {
    const QString models = QDir(root()).filePath(QStringLiteral("models"));
    // Created on each call, so the path returned can be written to at once; the model download
    // relies on this.
    QDir().mkpath(models);
    co_return QDir(models).filePath(QStringLiteral("ggml-") + whisperModelName(quality) + QStringLiteral(".bin"));
}

// Half the processors, held between 2 and 8: 1 gives 2, 12 gives 6 and 32 gives 8.
int WhisperService::threadCount(int processors) {
    return std::clamp(processors / 2, 2, 8);
}

// Maps the engine's percentage onto 0.05 to 1.0, above the 0.02 reported while the audio is
// prepared. "progress = 40%" gives 0.05 + 0.95 * 0.4 = 0.43. Values over 100 count as 100, a
// number too large for int counts as 0, and a line without a percentage gives none.
std::optional<double> WhisperService::listeningFraction(QStringView line) {
    static const QRegularExpression progress(QStringLiteral("progress\\s*=\\s*(\\d+)%"));
    const QRegularExpressionMatch match = progress.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int percent = match.capturedView(1).toInt(&ok);
    return 0.05 + 0.95 * double(ok ? std::min(percent, 100) : 0) / 100.0;
}

bool WhisperService::isRunning() const {
    return m_stop != nullptr;
}

// Only asks the run to stop. m_stop stays set until run() has wound up, so isRunning() remains
// true and a new transcription is refused until then.
void WhisperService::cancel() {
    if (m_stop && !m_stop->isCompleted())
        m_stop->cancel();
}

void WhisperService::finishUnheard(std::shared_ptr<WhisperRun> run) {
    // Holding the handle keeps its destructor from cancelling the run; run() lets go of it at the
    // end. The comparison with m_stop turns away handles of refused or earlier runs, which would
    // otherwise replace the one being held.
    if (run && !run->hasEnded() && run->m_stop == m_stop)
        m_unheard = std::move(run);
}

std::shared_ptr<WhisperRun> WhisperService::transcribe(QString ffmpegPath, QString language, QString inputPath,
                                                       WhisperQuality quality, bool translate,
                                                       std::shared_ptr<WhisperListener> listener) {
    requiredPort(listener, "WhisperService", "transcription listener");
    auto handle = std::make_shared<WhisperRun>(ProcessCancellation::create());
    // Nothing is awaited between this test and setting m_stop, so two calls on the service's
    // thread cannot both get through.
    if (m_stop) {
        // Both runs would share one engine slot and one result file.
        *handle->m_ended = true;
        // A refused caller hears this before transcribe() returns, so its listener must not count
        // on having the handle yet.
        listener->heard(failure(QStringLiteral("A transcription is already running")));
        return handle;
    }
    // Set before the coroutine starts: a QCoro task runs at once up to its first wait, and run()
    // clears m_stop when it ends. In the other order a run that ended at once would leave the
    // service busy for good.
    m_stop = handle->m_stop;
    detach(run(ffmpegPath, language, inputPath, quality, translate, std::move(listener), handle->m_stop,
               handle->m_ended),
           this);
    return handle;
}

QCoro::Task<> WhisperService::run(QString ffmpegPath, QString language, QString inputPath, WhisperQuality quality,
                                  bool translate, std::shared_ptr<WhisperListener> listener,
                                  std::shared_ptr<ProcessCancellation> stop, std::shared_ptr<bool> ended) {
    const Lifetime life(this);
    auto steps = runSteps(ffmpegPath, language, inputPath, quality, translate, listener, stop);
    const Caught<void> ran = co_await caught(std::move(steps));
    // With the service gone its members are out of reach, so the coroutine leaves without a word
    // to the listener.
    if (!life)
        co_return;
    // Cleared before the failures below are reported, so a listener may start another run from
    // that call. Messages sent by runSteps() itself arrive while m_stop is still set.
    m_stop.reset();
    // The run is over: an unheard hold has nothing left to keep going.
    m_unheard.reset();
    if (const std::exception_ptr error = ran.exceptionOrNull()) {
        // Only exceptions get this far. The failures runSteps() foresees are told to the listener
        // there, and it then returns normally.
        if (errorIs<ProcessCancelledException>(error)) {
            listener->heard(failure(QStringLiteral("Cancelled")));
        } else {
            appLogger().error(QStringLiteral("[Whisper] Transcription error: ") + errorText(error));
            listener->heard(failure(QStringLiteral("Transcription error: ") + errorText(error)));
        }
    }
    *ended = true;
}

QCoro::Task<> WhisperService::runSteps(QString ffmpegPath, QString language, QString inputPath,
                                       WhisperQuality quality, bool translate,
                                       std::shared_ptr<WhisperListener> listener,
                                       std::shared_ptr<ProcessCancellation> stop) {
    const Lifetime life(this);
    const QString model = co_await modelPath(quality);
    // Thrown to unwind; run() finds the service gone as well and reports nothing.
    if (!life)
        throw ProcessCancelledException();
    // A run downloads nothing: ensureEngine() and ensureModel() have to succeed beforehand.
    if (!QFileInfo::exists(enginePath()) || !QFileInfo::exists(model)) {
        listener->heard(failure(QStringLiteral("The speech engine is not installed yet")));
        co_return;
    }
    // Lives as long as this coroutine's steps, so the WAV and the raw subtitles vanish on return
    // and on an exception alike.
    const JobWorkspace workspace(m_paths->temporaryDirectory(), QStringLiteral("stt"));
    listener->heard({0.02, QStringLiteral("Preparing audio"), std::nullopt, std::nullopt});
    const QString wav = workspace.filePath(QStringLiteral("audio.wav"));
    // Drops the video and writes mono 16 kHz 16-bit PCM, the input the engine takes; "-y" keeps
    // ffmpeg from stopping at an overwrite question.
    const QStringList extraction{QStringLiteral("-y"),  QStringLiteral("-i"),     inputPath,
                                 QStringLiteral("-vn"), QStringLiteral("-ac"),    QStringLiteral("1"),
                                 QStringLiteral("-ar"), QStringLiteral("16000"),  QStringLiteral("-c:a"),
                                 QStringLiteral("pcm_s16le"), wav};
    // Named, not braced in place: temporaries inside an awaited call are not
    // safe with this compiler.
    const std::optional<QString> anyFolder;
    const EngineRunHooks quiet;
    const EngineRunResult extracted =
        co_await m_runner->runEngine(ffmpegPath, extraction, kRunId, anyFolder, stop, quiet);
    // Tested before the exit code: a stopped ffmpeg may also end with a failing code, and a cancel
    // would then be reported as unreadable audio.
    if (!life || extracted.cancelled)
        throw ProcessCancelledException();
    if (extracted.exitCode != 0 || !QFileInfo::exists(wav)) {
        listener->heard(failure(QStringLiteral("Could not read the audio track")));
        co_return;
    }
    const QString out = workspace.filePath(QStringLiteral("out"));
    // "-of" takes the name without an extension, and "-osrt" makes the engine add ".srt", which is
    // the file looked for after the run.
    QStringList arguments{QStringLiteral("-m"), model, QStringLiteral("-f"), wav, QStringLiteral("-osrt"),
                          QStringLiteral("-of"), out, QStringLiteral("-l"), language};
    if (translate)
        arguments << QStringLiteral("-tr");
    // "-ml 42" with "-sow" limits a subtitle to about 42 characters and breaks it between words.
    // "-pp" prints the progress lines that listeningFraction() reads; without it the listener
    // would hear nothing until the end.
    arguments << QStringLiteral("-t") << QString::number(threadCount(QThread::idealThreadCount()))
              << QStringLiteral("-ml") << QStringLiteral("42") << QStringLiteral("-sow") << QStringLiteral("-pp");
    appLogger().info(QStringLiteral("[Whisper] ") + enginePath() + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
    EngineRunHooks hooks;
    // The hook owns a share of the listener, and lines without a percentage are passed over.
    hooks.stderrLine = [listener](const QString& line) {
        if (const std::optional<double> fraction = listeningFraction(line))
            listener->heard({*fraction, QStringLiteral("Listening"), std::nullopt, std::nullopt});
    };
    const QString engine = enginePath();
    const std::optional<QString> engineFolder = QFileInfo(engine).absolutePath();
    const EngineRunResult result = co_await m_runner->runEngine(engine, arguments, kRunId, engineFolder, stop, hooks);
    if (!life || result.cancelled)
        throw ProcessCancelledException();
    const QString srt = out + QStringLiteral(".srt");
    // A clean exit code is not enough; the subtitle file must exist too.
    if (result.exitCode != 0 || !QFileInfo::exists(srt)) {
        listener->heard(failure(QStringLiteral("Speech recognition failed (code %1)").arg(result.exitCode)));
        co_return;
    }
    const QString last = QDir(root()).filePath(QStringLiteral("last.srt"));
    // QFile::copy refuses to overwrite, so the previous transcript is removed first. Each run
    // reuses this one path, so a transcript worth keeping must be taken before the next run.
    QFile::remove(last);
    if (!QFile::copy(srt, last))
        throw AppException::storage(QStringLiteral("Could not keep the transcript"), last);
    // Sent only once the copy stands outside the workspace, so the path stays valid after the
    // working files are gone.
    listener->heard({1.0, QStringLiteral("Done"), last, std::nullopt});
}

} // namespace korvel
