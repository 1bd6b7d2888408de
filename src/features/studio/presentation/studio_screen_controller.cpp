/*
 * Drives the studio screen: it holds the chosen tool, input file, options and batch list, and
 * turns them into conversion jobs on a queue. A picked, dropped or launched file goes through
 * setFile(), which reads its size, probes it and then resets the per-file options through
 * applyNewProbe(). The choice lists and captions are computed on request from m_options and
 * m_input, and the setters write those options back. process() checks a copy of that state and
 * queues one job, or hands over to the merge, silence or batch run. Coroutines test a Lifetime
 * after a wait before they touch members again.
 */
#include "features/studio/presentation/studio_screen_controller.h"
#include "features/studio/presentation/studio_home_picker_model.h"

#include "features/studio/presentation/studio_subtitle_lines_model.h"

#include "core/utils/required_port.h"
#include "core/errors/result.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/ui/app_file_picker.h"
#include "core/utils/async/detach.h"
#include "features/studio/domain/studio_ports.h"
#include "features/conversion/presentation/studio_output_dir.h"
#include "features/studio/domain/studio_catalogue.h"
#include "features/studio/domain/studio_outputs.h"
#include "features/studio/domain/studio_text.h"
#include "features/studio/presentation/studio_library_model.h"
#include "features/studio/presentation/studio_preview_player.h"
#include "features/studio/presentation/studio_recent_jobs_model.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent>
#include <cmath>

namespace korvel {

namespace {

// Gives 0 for a missing path and for a folder, so a size of 0 means "nothing to show"; inputMeta()
// leaves the size out below 1 byte.
qint64 sizeOnDisk(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

// Asking the disk can block on a slow or remote drive, so the size is read on a pool thread. The
// path is taken by value because the caller's string may be gone by the time the coroutine
// resumes.
QCoro::Task<qint64> sizeOnWorker(QString path) { co_return co_await QtConcurrent::run(&sizeOnDisk, path); }

// The last two parameters are in the opposite order to the fields they fill: selected comes first
// here, plain comes first in StudioChoice. Callers set plain when the label is finished text such
// as "128 kbps", and leave it false when the label is a translation key.
StudioChoice choice(QString value, QString label, bool selected, bool plain = false) {
    return StudioChoice{std::move(value), std::move(label), plain, selected};
}

// Maps an admission refusal to the text key that explains it. Any other exception type, and any
// reason without a case in the switch, falls through to the general key at the end.
QString errorKey(const std::exception& error) {
    if (const auto* refused = dynamic_cast<const ConversionAdmissionException*>(&error)) {
        switch (refused->reason()) {
        case ConversionAdmissionReason::inputMissing: return QStringLiteral("converter.errors.batchInputMissing");
        case ConversionAdmissionReason::videoRequired: return QStringLiteral("converter.errors.videoRequired");
        case ConversionAdmissionReason::outputUnavailable: return QStringLiteral("converter.errors.outputUnavailable");
        }
    }
    return QStringLiteral("errors.unexpectedError");
}

// The key shown for a queue's refusal, and its text for the log.
std::pair<QString, QString> refusalOf(const std::exception_ptr& failure) {
    // Rethrowing is the way to get from an exception_ptr to the typed exception. The pointer must
    // not be null, which holds because both callers come here only after isSuccess() was false.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return {errorKey(error), QString::fromUtf8(error.what())};
    } catch (...) {
    }
    // Reached for a thrown object that does not derive from std::exception: there is no what() to
    // read, so the log text stays empty.
    return {QStringLiteral("errors.unexpectedError"), QString()};
}

} // namespace

StudioScreenController::StudioScreenController(Services services, StudioRecentJobsModel* recentJobs, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_recentJobs(recentJobs) {
    // The ports are checked before anything below uses them, since the child models receive some
    // of them and the connections dereference others. A new required service needs its line in
    // this block, ahead of that use.
    requiredPort(m_services.queue, "StudioScreenController", "StudioJobs");
    requiredPort(m_services.probe, "StudioScreenController", "StudioProbe");
    requiredPort(m_services.outputDir, "StudioScreenController", "StudioOutputDirNotifier");
    requiredPort(m_services.outputName, "StudioScreenController", "StudioOutputNameNotifier");
    requiredPort(m_services.launches, "StudioScreenController", "StudioLaunchMailbox");
    requiredPort(m_services.picker, "StudioScreenController", "AppFilePicker");
    requiredPort(m_services.loudness, "StudioScreenController", "StudioLoudness");
    requiredPort(m_services.silence, "StudioScreenController", "StudioSilenceScan");
    requiredPort(m_services.denoiseEngine, "StudioScreenController", "StudioDenoiseEngine");
    requiredPort(m_services.subtitleFiles, "StudioScreenController", "StudioSubtitleFiles");
    requiredPort(m_services.speech, "StudioScreenController", "StudioSpeech");
    requiredPort(m_services.presets, "StudioScreenController", "StudioPresetsNotifier");
    requiredPort(m_services.players, "StudioScreenController", "PlayerFactory");
    requiredPort(m_services.clock, "StudioScreenController", "Clock");
    requiredPort(m_services.downloads, "StudioScreenController", "DownloadQueueView");
    m_previews = new StudioPreviewSource(m_services.players, this);
    m_subLines = new StudioSubtitleLinesModel(this);
    m_homePicker = new StudioHomePickerModel(this);
    m_library = new StudioLibraryModel(StudioLibraryModel::Services{m_services.queue, m_services.clock}, recentJobs, this);
    // The recent jobs model may be null. When it is given, the controller becomes its QObject
    // parent and so deletes it; the caller must not delete it as well.
    if (m_recentJobs)
        m_recentJobs->setParent(this);
    connect(m_services.outputDir.get(), &StateNotifierBase::stateChanged, this, &StudioScreenController::changed);
    connect(m_services.presets.get(), &StateNotifierBase::stateChanged, this, &StudioScreenController::changed);
    connect(m_services.outputName.get(), &StateNotifierBase::stateChanged, this, &StudioScreenController::changed);
    // A launch request is not handed over by the signal itself: the signal only says that the
    // mailbox changed, and consumeLaunch() then takes whatever is in it.
    connect(m_services.launches.get(), &StateNotifierBase::stateChanged, this, &StudioScreenController::consumeLaunch);
}

StudioScreenController::~StudioScreenController() {
    // Closing the screen stops listening, not the engine: its run ends on its own.
    if (m_sttHold)
        m_services.speech->finishUnheard(std::move(m_sttHold));
}

// The order matters: the video and image extensions fill positions 0 to 14 and the audio ones
// start with "mp3" at 15, the border kindIconOf() relies on. The static list is built once, so
// handing out a reference is fine.
const QStringList& StudioScreenController::acceptedExtensionList() {
    static const QStringList extensions = {"mp4", "mkv", "webm", "avi", "mov",  "ts",  "flv", "wmv",
                                           "mpg", "mpeg", "m4v", "3gp", "ogv", "gif", "webp", "mp3",
                                           "aac", "flac", "wav", "ogg", "opus", "m4a", "wma", "aiff"};
    return extensions;
}

bool StudioScreenController::isSupported(const QString& path) {
    // Only the part after the last dot counts, in any letter case: "Clip.final.MP4" gives "mp4"
    // and passes. The content is not looked at here; that is left to the probe.
    return acceptedExtensionList().contains(QFileInfo(path).suffix().toLower());
}

// --- Catalogue ---------------------------------------------------------------

namespace {
StudioToolEntry entryOf(const StudioTool& t) {
    return StudioToolEntry{t.key(),          t.nameKey(), t.descKey(), t.guideKey(), t.configTitleKey(),
                           t.icon,           t.color,     StudioChecks::isBuilt(t.id)};
}
} // namespace

QList<StudioCategoryEntry> StudioScreenController::categories() const {
    QList<StudioCategoryEntry> list;
    // A tool whose panel is not built yet is left out, and a group left empty with it.
    for (const QString& key : StudioCatalogue::categories()) {
        // The tools are scanned again for each category, so groups follow the order of the
        // category list and tools inside a group follow the catalogue's order.
        StudioCategoryEntry category{QStringLiteral("studio.category.") + key, {}};
        for (const StudioTool& t : StudioCatalogue::tools())
            if (t.category == key && StudioChecks::isBuilt(t.id))
                category.tools.append(entryOf(t));
        if (!category.tools.isEmpty())
            list.append(category);
    }
    return list;
}

StudioToolEntry StudioScreenController::tool() const { return entryOf(StudioCatalogue::tool(toString(m_tool))); }

QString StudioScreenController::toolName() const { return StudioText::tr(StudioCatalogue::tool(toString(m_tool)).nameKey()); }

void StudioScreenController::selectTool(const QString& id) {
    const std::optional<StudioToolId> chosen = StudioCatalogue::idFromString(id);
    if (!chosen)
        return;
    // This comes before the comparison with the current tool, so that choosing the same tool again
    // from the library still leads back to its panel.
    setMode(QStringLiteral("process"));
    if (*chosen == m_tool)
        return;
    m_tool = *chosen;
    update();
}

void StudioScreenController::setMode(const QString& mode) {
    const bool library = mode == u"library";
    // Does nothing when the mode is already set or the word is unknown. With the library open,
    // "foo" gives library = false, which differs from the current state, and only the second half
    // of the test keeps it from closing the library.
    if (library == m_libraryMode || (!library && mode != u"process"))
        return;
    m_libraryMode = library;
    if (!library)
        m_library->clearSelection();
    update();
}

// --- Intake ------------------------------------------------------------------

QString StudioScreenController::inputName() const { return QFileInfo(m_input.path).fileName(); }

QString StudioScreenController::inputKindIcon() const { return kindIconOf(m_input.path); }

QString StudioScreenController::kindIconOf(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == u"gif" || ext == u"webp")
        return QStringLiteral("image");
    // Positions from 15 on are audio. "ogv" at 12 gives the movie icon and "mp3" at 15 the music
    // note; an unknown extension has index -1 and also falls to the movie icon. Adding a video
    // extension to the list means moving this number with it.
    return acceptedExtensionList().indexOf(ext) >= 15 ? QStringLiteral("music_note") : QStringLiteral("movie");
}

// Builds the line from what is known so far: the extension at once, the size when it is at least 1
// byte, and quality and duration only after a successful probe. Unknown parts are left out rather
// than shown as placeholders.
QString StudioScreenController::inputMeta() const {
    QStringList parts{m_input.extension().toUpper()};
    if (m_input.bytes >= 1)
        parts.append(StudioText::fmtBytes(m_input.bytes));
    if (m_input.mediaInfo) {
        const QString quality = m_input.mediaInfo->qualityLabel();
        if (quality != u"N/A")
            parts.append(quality);
        if (m_input.mediaInfo->duration)
            parts.append(m_input.mediaInfo->durationLabel());
    }
    return parts.join(QStringLiteral("  •  "));
}

void StudioScreenController::setDragging(bool dragging) {
    if (dragging == m_dragging)
        return;
    m_dragging = dragging;
    update();
}

// Works in two steps so the screen can show the file early: first the path and size with m_probing
// set, then the media info when the probe answers. An unsupported path returns before the
// generation is raised, so it does not disturb a file that is still loading.
QCoro::Task<> StudioScreenController::setFile(QString path) {
    if (!isSupported(path))
        co_return;
    const Lifetime life(m_scope);
    // The choice counts from the moment it is made, before its size is read.
    const quint64 generation = ++m_probeGeneration;
    const qint64 bytes = co_await sizeOnWorker(path);
    // The lifetime is tested first because the generation is a member and can't be read once the
    // controller is gone. Example: file A takes generation 1 and file B generation 2; when A's
    // size arrives late, 1 no longer equals 2 and A is dropped without overwriting B.
    if (!life || generation != m_probeGeneration)
        co_return;
    m_input = StudioInput{path, bytes, std::nullopt};
    m_probing = true;
    update();
    // The local shared pointer keeps the probe alive for as long as this coroutine waits on it,
    // even if the controller is destroyed in the meantime.
    const std::shared_ptr<StudioProbe> probe = m_services.probe;
    auto probing = probe->probe(path);
    Result<std::optional<MediaInfo>> answer = co_await caught(std::move(probing));
    if (!life || generation != m_probeGeneration)
        co_return;
    m_probing = false;
    // When the probe fails, the file stays chosen without media info and applyNewProbe() is not
    // run, so the options keep their values.
    if (answer.isSuccess())
        applyNewProbe(*answer.dataOrNull());
    update();
}

// The per-file options start again with each probed file.
void StudioScreenController::applyNewProbe(std::optional<MediaInfo> info) {
    // Must come first: durationMs() and isAudioOnly() below are asked about m_input and have to
    // see the new file's info, not the state before the probe.
    m_input.mediaInfo = std::move(info);
    m_options.convert = StudioConvert::withNewInput(m_options.convert, m_input.durationMs());
    m_options.music.path.reset();
    m_options.trim = StudioTrim::withNewInput(m_options.trim, m_input.durationMs());
    m_options.overlay = StudioOverlay::withNewInput(m_options.overlay);
    m_options.blur.keys.clear();
    m_options.blur.playheadMs = 0;
    m_silenceRanges.reset();
    m_options.subtitles = SubtitleOptions{StudioSubtitles::tracksOf(m_input.mediaInfo), true};
    m_subLines->reset({});
    m_volumeMeasuredLufs.reset();
    // Mute is not kept for a file that has only sound, so the mode moves to normalize. Other
    // volume modes carry over from the previous file.
    if (m_input.isAudioOnly() && m_options.volume.mode == VolumeMode::mute)
        m_options.volume.mode = VolumeMode::normalize;
    // A typed output name belongs to the file it was typed for, so a new file starts with an empty
    // one.
    m_services.outputName->setName(QString());
}

void StudioScreenController::clearFile() {
    // Raising the generation makes a setFile() that is still waiting give up when it resumes;
    // otherwise its answer would bring the cleared file back.
    ++m_probeGeneration;
    m_input = StudioInput{};
    m_probing = false;
    update();
}

void StudioScreenController::pickFile() { detach(pickFileTask(), this); }

// Shared by the single and the batch picker. A failed dialog is reported here with a toast and
// returns nullopt, so callers need no error handling of their own and simply stop when there is no
// list.
QCoro::Task<std::optional<std::vector<PickedFile>>> StudioScreenController::pickMedia(QString titleKey, bool many,
                                                                                      FilePickType type,
                                                                                      QStringList extensions) {
    const Lifetime life(m_scope);
    const std::shared_ptr<AppFilePicker> picker = m_services.picker;
    auto picking = picker->pickFiles(StudioText::tr(titleKey), type, std::move(extensions), many);
    auto picked = co_await caught(std::move(picking));
    if (!life)
        co_return std::nullopt;
    if (!picked.isSuccess()) {
        Q_EMIT toast(QStringLiteral("error"), StudioText::tr(QStringLiteral("studio.picker.filePickerFailed")));
        co_return std::nullopt;
    }
    co_return *picked.dataOrNull();
}

QCoro::Task<> StudioScreenController::pickFileTask() {
    const Lifetime life(m_scope);
    auto picking = pickMedia(QStringLiteral("studio.picker.selectMedia"), false, FilePickType::custom,
                             acceptedExtensionList());
    const std::optional<std::vector<PickedFile>> files = co_await std::move(picking);
    if (life && files && !files->empty())
        co_await setFile(files->front().path);
}

void StudioScreenController::dropOnZone(const QList<QUrl>& urls) {
    m_dragging = false;
    update();
    // The zone takes one file: the first local path with a supported extension wins and the rest
    // of the drop is ignored. Dropping "notes.txt", "a.mp4" and "b.mp4" loads a.mp4.
    for (const QString& path : localPaths(urls))
        if (isSupported(path)) {
            detach(setFile(path), this);
            return;
        }
}

void StudioScreenController::setBatchMode(bool on) {
    if (on == m_batchMode)
        return;
    m_batchMode = on;
    // Turning batch mode on starts the list with the current file unless it is already there.
    // Turning it off leaves the list as it is, so it is still there when the mode comes back.
    if (on && hasInput() && !m_batchPaths.contains(m_input.path))
        m_batchPaths.append(m_input.path);
    update();
}

QStringList StudioScreenController::batchNames() const {
    QStringList names;
    for (const QString& path : m_batchPaths)
        names.append(QFileInfo(path).fileName());
    return names;
}

// Keeps the first file of the batch as the current input, so the option panels have a real file to
// work from. Removing "a" from [a, b] loads b, which resets the per-file options; removing "b"
// keeps a and does not probe it again. An emptied list clears the input.
void StudioScreenController::syncBatchRep() {
    if (m_batchPaths.isEmpty())
        clearFile();
    else if (m_batchPaths.front() != m_input.path)
        detach(setFile(m_batchPaths.front()), this);
    update();
}

void StudioScreenController::batchAddFiles() { detach(batchAddFilesTask(), this); }

QCoro::Task<> StudioScreenController::batchAddFilesTask() {
    const Lifetime life(m_scope);
    auto picking = pickMedia(QStringLiteral("studio.picker.addFiles"), true, FilePickType::custom, acceptedExtensionList());
    const std::optional<std::vector<PickedFile>> files = co_await std::move(picking);
    // The batch flag is tested after the dialog, not before it, because a run can start while the
    // dialog is open. The list stays fixed during a run, and dropOnBatch() and batchRemove()
    // follow the same rule.
    if (!life || !files || m_batchRunning)
        co_return;
    for (const PickedFile& file : *files)
        if (isSupported(file.path))
            m_batchPaths.append(file.path);
    syncBatchRep();
}

void StudioScreenController::dropOnBatch(const QList<QUrl>& urls) {
    if (m_batchRunning)
        return;
    // The size before the loop tells whether anything was added; a drop without a supported file
    // then changes nothing and loads nothing.
    const qsizetype before = m_batchPaths.size();
    for (const QString& path : localPaths(urls))
        if (isSupported(path))
            m_batchPaths.append(path);
    if (m_batchPaths.size() != before)
        syncBatchRep();
}

void StudioScreenController::batchRemove(int index) {
    if (m_batchRunning || index < 0 || index >= m_batchPaths.size())
        return;
    m_batchPaths.removeAt(index);
    syncBatchRep();
}

void StudioScreenController::consumeLaunch() {
    // take() gives nothing when no request is waiting, so an extra state change of the mailbox
    // does no harm.
    if (std::optional<StudioLaunchRequest> request = m_services.launches->take())
        detach(consumeLaunchTask(*request), this);
}

QCoro::Task<> StudioScreenController::consumeLaunchTask(StudioLaunchRequest request) {
    // By now the request has left the mailbox, so one whose tool does not fit the file's type is
    // dropped here without a message and the screen stays as it was.
    if (!StudioTools::compatibleForPath(request.path).contains(request.tool))
        co_return;
    m_tool = request.tool;
    // Back to the tools, the library's selection kept.
    m_libraryMode = false;
    update();
    // The merge tool takes its files as a list of its own.
    if (request.tool == StudioToolId::merge) {
        // While the merge files are being probed the list is left alone; otherwise the launched
        // file replaces the whole list rather than joining it.
        if (!m_mergeProbing)
            m_options.merge.files = {request.path};
        update();
    } else {
        co_await setFile(request.path);
    }
}

// --- Output ------------------------------------------------------------------

QString StudioScreenController::outputDir() const { return m_services.outputDir->dir(); }
QString StudioScreenController::outputName() const { return m_services.outputName->name(); }
void StudioScreenController::setOutputName(const QString& name) { m_services.outputName->setName(name); }

void StudioScreenController::changeOutputDir() { detach(changeOutputDirTask(), this); }

QCoro::Task<> StudioScreenController::changeOutputDirTask() {
    const Lifetime life(m_scope);
    const QString current = outputDir().trimmed();
    // The dialog opens in the current folder only if that folder exists. A blank setting or a
    // folder since removed passes nullopt as the start folder.
    const std::optional<QString> initial =
        !current.isEmpty() && QFileInfo(current).isDir() ? std::optional<QString>(current) : std::nullopt;
    const std::shared_ptr<AppFilePicker> picker = m_services.picker;
    auto picking = picker->getDirectoryPath(StudioText::tr(QStringLiteral("studio.picker.chooseOutputFolder")), initial);
    auto picked = co_await caught(std::move(picking));
    if (!life)
        co_return;
    if (picked.isSuccess()) {
        // A successful dialog without a folder means the user closed it, which is not an error:
        // the method ends without a toast.
        const std::optional<QString> chosen = *picked.dataOrNull();
        if (!chosen)
            co_return;
        const std::shared_ptr<StudioOutputDirNotifier> dir = m_services.outputDir;
        auto storing = dir->setDir(*chosen);
        const bool stored = (co_await caught(std::move(storing))).isSuccess();
        // A folder that could not be stored falls through to the same toast as a dialog that
        // failed. The lifetime is tested here too, since the toast is emitted on this object.
        if (stored || !life)
            co_return;
    }
    Q_EMIT toast(QStringLiteral("error"), StudioText::tr(QStringLiteral("studio.picker.folderPickerFailed")));
}

// --- Compress ----------------------------------------------------------------

QList<StudioChoice> StudioScreenController::compressModes() const {
    const bool target = m_options.compress.mode == CompressMode::targetSize;
    return {choice("quality", "studio.compress.byQuality", !target),
            choice("targetSize", "studio.compress.targetSize", target)};
}

QList<StudioChoice> StudioScreenController::compressLevels() const {
    QList<StudioChoice> list;
    for (CompressLevel l : {CompressLevel::light, CompressLevel::balanced, CompressLevel::strong})
        list.append(choice(toString(l), "studio.level." + toString(l), l == m_options.compress.level));
    return list;
}

QString StudioScreenController::compressCaptionKey() const {
    return (audioOnly() ? QStringLiteral("studio.compress.audioCaption.") : QStringLiteral("studio.compress.caption.")) +
           toString(m_options.compress.level);
}

QList<StudioChoice> StudioScreenController::compressResolutions() const {
    QList<StudioChoice> list;
    for (ResolutionOption r : {ResolutionOption::original, ResolutionOption::p1080, ResolutionOption::p720,
                               ResolutionOption::p480}) {
        const bool original = r == ResolutionOption::original;
        // The original size has a translation key as its label, while the others have ready text
        // such as their resolution label; that is why plain is the opposite of original.
        list.append(choice(toString(r), original ? QStringLiteral("studio.compress.originalResolution") : resolutionLabel(r),
                           r == m_options.compress.resolution, !original));
    }
    return list;
}

QString StudioScreenController::compressEstimate() const {
    const std::optional<qint64> bytes = StudioCompress::estimatedBytes(m_options.compress, m_input);
    if (!bytes)
        return {};
    // The tilde marks a guess made from the quality level. In target mode the size is what the
    // user asked for, so it is shown without one.
    return (compressTargetMode() ? QString() : QStringLiteral("~")) + StudioText::fmtBytes(*bytes);
}

double StudioScreenController::compressTargetValue() const {
    const CompressTargetRange range = StudioCompress::targetRange(m_input);
    // Only the value shown is limited to the file's range; the stored target is untouched. A
    // stored 500 with a range topping out at 200 reads as 200, and counts as 500 again for a
    // larger file.
    return std::clamp(m_options.compress.targetMB, range.bottom, range.top);
}

QString StudioScreenController::compressTargetText() const {
    return StudioCompress::megabytes(compressTargetValue()) + QStringLiteral(" MB");
}

QList<StudioChoice> StudioScreenController::compressTargetChips() const {
    const CompressTargetRange range = StudioCompress::targetRange(m_input);
    QList<StudioChoice> list;
    // Each chip is a share of the range's top: with a top of 200 they stand for 150, 100 and 50
    // MB. The value is written with 17 significant digits so that it reads back as the same
    // double, and a chip is lit when the target lies within half a step of it.
    for (double fraction : {0.75, 0.5, 0.25}) {
        const double mb = range.top * fraction;
        list.append(choice(QString::number(mb, 'g', 17),
                           QString::number(int(fraction * 100)) + QStringLiteral("%  ·  ") +
                               StudioCompress::megabytes(mb) + QStringLiteral(" MB"),
                           std::abs(compressTargetValue() - mb) < range.step / 2, true));
    }
    return list;
}

QString StudioScreenController::compressInputMB() const {
    return m_input.mib() > 0 ? StudioCompress::megabytes(m_input.mib()) : QString();
}

void StudioScreenController::setCompressMode(const QString& mode) {
    if (const std::optional<CompressMode> m = compressModeFromString(mode)) {
        m_options.compress = StudioCompress::withMode(m_options.compress, *m, m_input);
        update();
    }
}

void StudioScreenController::setCompressLevel(const QString& level) {
    if (const std::optional<CompressLevel> l = compressLevelFromString(level)) {
        m_options.compress.level = *l;
        update();
    }
}

void StudioScreenController::setCompressResolution(const QString& resolution) {
    if (const std::optional<ResolutionOption> r = resolutionFromString(resolution)) {
        m_options.compress.resolution = *r;
        update();
    }
}

void StudioScreenController::setCompressH265(bool on) {
    m_options.compress.h265 = on;
    update();
}

void StudioScreenController::setCompressTarget(double mb) {
    m_options.compress.targetMB = mb;
    update();
}

// --- Convert -----------------------------------------------------------------

QList<StudioFormatGroup> StudioScreenController::convertGroups() const {
    const QList<OutputFormat> targets = StudioConvert::targets(m_input);
    // The marked format is the effective one for this input, not the raw stored choice, so the
    // panel agrees with convertKind() and convertCaption(), which ask the same function.
    const OutputFormat effective = StudioConvert::effectiveFormat(m_options.convert, m_input);
    // Whether any video target exists decides the audio group's title: next to video targets it
    // speaks of extracting the sound, otherwise of plain audio conversion.
    const bool hasVideo = std::any_of(targets.begin(), targets.end(), [](OutputFormat f) {
        return outputFormatCategory(f) == OutputFormatCategory::video;
    });
    const std::pair<OutputFormatCategory, QString> order[] = {
        {OutputFormatCategory::video, QStringLiteral("studio.convert.groupVideo")},
        {OutputFormatCategory::audio, hasVideo ? QStringLiteral("studio.convert.groupAudioExtract")
                                               : QStringLiteral("studio.convert.groupAudio")},
        {OutputFormatCategory::animatedImage, QStringLiteral("studio.convert.groupAnimated")}};
    QList<StudioFormatGroup> groups;
    for (const auto& [category, title] : order) {
        StudioFormatGroup group{title, {}};
        for (OutputFormat f : targets)
            if (outputFormatCategory(f) == category)
                group.formats.append(choice(toString(f), outputFormatLabel(f), f == effective, true));
        if (!group.formats.isEmpty())
            groups.append(group);
    }
    // A title only tells groups apart.
    if (groups.size() == 1)
        groups.front().titleKey.clear();
    return groups;
}

QString StudioScreenController::convertKind() const {
    const OutputFormat f = StudioConvert::effectiveFormat(m_options.convert, m_input);
    switch (outputFormatCategory(f)) {
    case OutputFormatCategory::animatedImage: return QStringLiteral("animated");
    case OutputFormatCategory::video: return QStringLiteral("video");
    case OutputFormatCategory::audio:
        // Wav and flac are told apart from the other audio formats, so the panel can treat them as
        // a kind of their own.
        return f == OutputFormat::wav || f == OutputFormat::flac ? QStringLiteral("lossless") : QStringLiteral("audio");
    }
    return {};
}

QString StudioScreenController::convertCaption() const {
    const OutputFormat f = StudioConvert::effectiveFormat(m_options.convert, m_input);
    const QString label = outputFormatLabel(f);
    switch (outputFormatCategory(f)) {
    case OutputFormatCategory::audio: {
        const QList<OutputFormat> targets = StudioConvert::targets(m_input);
        const bool hasVideo = std::any_of(targets.begin(), targets.end(), [](OutputFormat t) {
            return outputFormatCategory(t) == OutputFormatCategory::video;
        });
        return StudioText::tr(hasVideo ? QStringLiteral("studio.convert.captionExtract") : QStringLiteral("studio.convert.captionAudio"),
                  {{QStringLiteral("format"), label}});
    }
    case OutputFormatCategory::animatedImage:
        return StudioText::tr(f == OutputFormat::gif ? QStringLiteral("studio.convert.captionGif")
                                         : QStringLiteral("studio.convert.captionWebp"));
    case OutputFormatCategory::video:
        return StudioText::tr(QStringLiteral("studio.convert.captionVideo"),
                  {{QStringLiteral("format"), label},
                   {QStringLiteral("codec"), f == OutputFormat::webm ? QStringLiteral("VP9") : QStringLiteral("H.264")}});
    }
    return {};
}

QList<StudioChoice> StudioScreenController::convertQualities() const {
    QList<StudioChoice> list;
    for (ConvertQuality q : {ConvertQuality::high, ConvertQuality::balanced, ConvertQuality::small})
        list.append(choice(toString(q), "studio.quality." + toString(q), q == m_options.convert.quality));
    return list;
}

QList<StudioChoice> StudioScreenController::convertBitrates() const {
    QList<StudioChoice> list;
    for (qint64 kbps : {96, 128, 192, 256, 320})
        list.append(choice(QString::number(kbps), QString::number(kbps) + QStringLiteral(" kbps"),
                           kbps == m_options.convert.audioKbps, true));
    return list;
}

qint64 StudioScreenController::gifLargestStartMs() const {
    const qint64 duration = durationMs();
    // The last start at which the whole clip still fits. A 10000 ms file with a 3000 ms clip gives
    // 7000; a 2000 ms file gives -1000, which is raised to 0.
    return std::clamp<qint64>(duration - m_options.convert.gifLengthMs, 0, duration);
}

QString StudioScreenController::gifCovers() const {
    const qint64 start = m_options.convert.gifStartMs;
    return StudioText::msToClock(start) + QStringLiteral(" → ") +
           StudioText::msToClock(start + m_options.convert.gifLengthMs) + QStringLiteral("   ·   ") + gifLengthText();
}

QString StudioScreenController::gifLengthText() const {
    return QString::number(double(m_options.convert.gifLengthMs) / 1000.0, 'f', 1) + u's';
}

QList<StudioChoice> StudioScreenController::gifLengthChips() const {
    QList<StudioChoice> list;
    // A chip is lit when the length is less than 250 ms away from it, so a dragged length of 3100
    // ms still matches a 3000 ms chip, while 3250 ms does not.
    for (qint64 ms : StudioConvert::lengthChips(durationMs()))
        list.append(choice(QString::number(ms), QString::number(ms / 1000) + u's',
                           std::abs(m_options.convert.gifLengthMs - ms) < 250, true));
    return list;
}

QList<StudioChoice> StudioScreenController::gifFpsChoices() const {
    QList<StudioChoice> list;
    for (qint64 fps : {8, 12, 20})
        list.append(choice(QString::number(fps), QString::number(fps) + QStringLiteral(" fps"),
                           fps == m_options.convert.gifFps, true));
    return list;
}

QList<StudioChoice> StudioScreenController::gifWidthChoices() const {
    const std::pair<qint64, const char*> sizes[] = {
        {320, "studio.size.small"}, {480, "studio.size.medium"}, {640, "studio.size.large"}};
    QList<StudioChoice> list;
    for (const auto& [width, key] : sizes)
        list.append(choice(QString::number(width), QString::fromLatin1(key), width == m_options.convert.gifWidth));
    return list;
}

QString StudioScreenController::gifEstimate() const {
    return QStringLiteral("~") + StudioText::fmtBytes(StudioConvert::gifEstimateBytes(m_options.convert));
}

void StudioScreenController::setConvertFormat(const QString& format) {
    m_options.convert.format = outputFormatFromString(format);
    update();
}

void StudioScreenController::setConvertQuality(const QString& quality) {
    if (const std::optional<ConvertQuality> q = convertQualityFromString(quality)) {
        m_options.convert.quality = *q;
        update();
    }
}

void StudioScreenController::setConvertAudioKbps(const QString& kbps) {
    m_options.convert.audioKbps = kbps.toLongLong();
    update();
}

void StudioScreenController::setGifStart(double ms) {
    // The start goes through withRangeStart() together with the duration instead of being stored
    // directly, because start and length depend on each other; setGifLength() does the same from
    // the other side.
    m_options.convert = StudioConvert::withRangeStart(m_options.convert, std::llround(ms), durationMs());
    update();
}

void StudioScreenController::setGifPlayhead(double ms) {
    // Rounding NaN or infinity to an integer has no defined result, so those become 0, and
    // negative positions do too: -5 gives 0 and 1234.6 gives 1235. Unlike the other setters this
    // one does not call update().
    m_gifPlayheadMs = std::isfinite(ms) ? std::max<qint64>(0, std::llround(ms)) : 0;
}

void StudioScreenController::setGifLength(double ms) {
    m_options.convert = StudioConvert::withRangeLength(m_options.convert, std::llround(ms), durationMs());
    update();
}

void StudioScreenController::setGifFps(const QString& fps) {
    m_options.convert.gifFps = fps.toLongLong();
    update();
}

void StudioScreenController::setGifWidth(const QString& width) {
    m_options.convert.gifWidth = width.toLongLong();
    update();
}

// --- Running -----------------------------------------------------------------

void StudioScreenController::process() { detach(runProcess(), this); }

// Builds the request and adds the job. Members are read before the only wait, so no lifetime test
// is needed here; errors from the queue reach the caller, which wraps the call in caught().
QCoro::Task<ConversionJob> StudioScreenController::queue(StudioInput input, ConversionConfig config,
                                                        std::optional<QString> suffix, bool custom) {
    StudioJobRequest request;
    if (input.mediaInfo) {
        request.hasVideo = input.mediaInfo->hasVideo;
        request.duration = input.mediaInfo->duration;
    }
    const QString dir = outputDir();
    // A blank folder is left unset in the request rather than passed on as an empty path.
    if (!dir.trimmed().isEmpty())
        request.outputDir = dir;
    request.suffix = std::move(suffix);
    // The typed name applies to a single run only. Batch runs pass false, since one name can't
    // serve several files.
    if (custom)
        request.customName = outputName();
    const std::shared_ptr<StudioJobs> queue = m_services.queue;
    co_return co_await queue->add(std::move(config), input.path, toolName(), std::move(request));
}

QCoro::Task<> StudioScreenController::runProcess() {
    // The order of these branches matters. Merge comes before the input check because it works
    // from its own file list, and silence removal comes before batch mode, so with a file chosen
    // it runs on that file even while batch mode is on.
    if (m_tool == StudioToolId::merge) {
        co_await runMerge();
        co_return;
    }
    if (m_tool == StudioToolId::desilence && hasInput()) {
        co_await runDesilence();
        co_return;
    }
    if (m_batchMode && StudioChecks::supportsBatch(m_tool)) {
        co_await batchProcess();
        co_return;
    }
    if (!hasInput()) {
        Q_EMIT toast(QStringLiteral("warning"), StudioText::tr(QStringLiteral("studio.error.needFile")));
        co_return;
    }
    // The run keeps the file it started with, whatever is chosen meanwhile.
    const StudioInput input = m_input;
    const StudioToolId tool = m_tool;
    const StudioOptions options = m_options;
    if (std::optional<StudioRefusal> failed = StudioChecks::failedPrecondition(tool, input, options, m_services.machine)) {
        const bool soon = failed->key == u"studio.toolComingSoon";
        // The tool's name is added to the values for the message, so any refusal text can mention
        // it. A tool that is still to come gives an info toast; other refusals give a warning.
        failed->named.append({QStringLiteral("tool"), toolName()});
        Q_EMIT toast(soon ? QStringLiteral("info") : QStringLiteral("warning"), StudioText::tr(failed->key, failed->named));
        co_return;
    }
    const Lifetime life(m_scope);
    auto queuing = queue(input, StudioChecks::buildConfig(tool, input, options, m_services.machine),
                         StudioChecks::suffixFor(tool, options), true);
    Result<ConversionJob> job = co_await caught(std::move(queuing));
    if (!life)
        co_return;
    reportQueued(job, tool);
}

// Turns the queue's answer into a toast: success may also emit queued(), depending on scroll,
// while a refusal shows a translated reason and puts the technical text in the log only.
void StudioScreenController::reportQueued(const Result<ConversionJob>& job, StudioToolId tool, bool scroll) {
    if (job.isSuccess()) {
        Q_EMIT toast(QStringLiteral("info"), StudioText::tr(QStringLiteral("studio.queued")));
        if (scroll)
            Q_EMIT queued();
        return;
    }
    const auto [key, text] = refusalOf(job.exceptionOrNull());
    appLogger().warning(QStringLiteral("[Studio] Could not queue StudioToolId.") + toString(tool) + QStringLiteral(": ") +
                        text);
    Q_EMIT toast(QStringLiteral("error"), StudioText::tr(key));
}

QStringList StudioScreenController::localPaths(const QList<QUrl>& urls) {
    QStringList paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

QCoro::Task<> StudioScreenController::batchProcess() {
    // A second start during a run is ignored, so the same list can't be queued twice at once.
    if (m_batchRunning)
        co_return;
    if (m_batchPaths.isEmpty()) {
        Q_EMIT toast(QStringLiteral("info"), StudioText::tr(QStringLiteral("studio.batch.addFirst")));
        co_return;
    }
    const Lifetime life(m_scope);
    m_batchRunning = true;
    update();
    // The tool, options and list are copied before the first wait, because the user can change the
    // panel while the files are handled one after another; each file is then configured with the
    // same settings.
    const StudioToolId tool = m_tool;
    const StudioOptions options = m_options;
    const QStringList paths = m_batchPaths;
    int count = 0;
    QStringList names;
    QStringList reasons;
    for (const QString& path : paths) {
        const qint64 bytes = co_await sizeOnWorker(path);
        StudioInput input{path, bytes, std::nullopt};
        if (!life)
            co_return;
        const std::shared_ptr<StudioProbe> probe = m_services.probe;
        auto probing = probe->probe(path);
        Result<std::optional<MediaInfo>> probed = co_await caught(std::move(probing));
        if (!life)
            co_return;
        // A failed probe does not stop the file: it is queued without media info, and the queue
        // decides whether to accept it.
        if (probed.isSuccess())
            input.mediaInfo = *probed.dataOrNull();
        auto queuing = queue(input, StudioChecks::buildConfig(tool, input, options, m_services.machine),
                             StudioChecks::suffixFor(tool, options), false);
        Result<ConversionJob> job = co_await caught(std::move(queuing));
        if (!life)
            co_return;
        if (job.isSuccess()) {
            ++count;
            continue;
        }
        // A refused file is noted and the loop goes on with the next. Names and reasons grow
        // together, so the same index in both lists belongs to the same file.
        const auto [key, text] = refusalOf(job.exceptionOrNull());
        names.append(QFileInfo(path).fileName());
        reasons.append(StudioText::tr(key));
        appLogger().warning(QStringLiteral("[Studio] Batch could not queue ") + path + QStringLiteral(": ") + text);
    }
    // The exits inside the loop skip this reset, which is fine because they are taken only when
    // the controller no longer exists.
    m_batchRunning = false;
    update();
    const QString queuedText = AppLocalizations::trPlural(QStringLiteral("studio.batch.queued"), count,
                                                          {{QStringLiteral("count"), QString::number(count)}});
    if (names.isEmpty()) {
        Q_EMIT toast(QStringLiteral("info"), queuedText);
    } else {
        const QString summary = AppLocalizations::trPlural(QStringLiteral("converter.batchErrors"), names.size(),
                                                           {{QStringLiteral("count"), QString::number(names.size())}}) +
                                u'\n' + names.front() + QStringLiteral(": ") + reasons.front();
        // With three files and one refused, count is 2: the kind is warning and the text holds the
        // queued line followed by the summary. With all three refused, the kind is error, the text
        // is the summary alone and the queued text is empty. The summary names only the first
        // failure; the lists carry them all.
        Q_EMIT batchFailures(count > 0 ? QStringLiteral("warning") : QStringLiteral("error"),
                             count > 0 ? queuedText + u' ' + summary : summary, count > 0 ? queuedText : QString(),
                             names, reasons);
    }
    Q_EMIT queued();
}

} // namespace korvel
