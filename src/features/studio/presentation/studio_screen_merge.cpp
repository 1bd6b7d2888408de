// The merge tool: its own ordered list, probed as a whole before it is queued.
#include "core/ui/app_file_picker.h"
#include "core/utils/async/detach.h"
#include "features/studio/domain/studio_ports.h"
#include "features/studio/domain/studio_text.h"
#include "features/studio/presentation/studio_screen_controller.h"

namespace korvel {

void StudioScreenController::mergeAddFiles() { detach(mergeAddFilesTask(), this); }

QCoro::Task<> StudioScreenController::mergeAddFilesTask() {
    if (m_mergeProbing)
        co_return;
    const Lifetime life(m_scope);
    auto picking = pickMedia(QStringLiteral("studio.picker.addMergeFiles"), true, FilePickType::custom,
                             acceptedExtensionList());
    const std::optional<std::vector<PickedFile>> files = co_await std::move(picking);
    // A choice that arrives once probing began is dropped: the run holds its list.
    if (!life || !files || m_mergeProbing)
        co_return;
    // Entries with no path or an unsupported type are skipped silently; the rest join the end of
    // the list in the order picked.
    for (const PickedFile& file : *files)
        if (!file.path.isEmpty() && isSupported(file.path))
            m_options.merge.files.append(file.path);
    update();
}

void StudioScreenController::dropOnMerge(const QList<QUrl>& urls) {
    if (m_mergeProbing)
        return;
    for (const QString& path : localPaths(urls))
        if (isSupported(path))
            m_options.merge.files.append(path);
    update();
}

// The list is locked while probing because runMerge compares it with its own copy afterwards and
// queues nothing if they differ. An index outside the list is ignored.
void StudioScreenController::mergeRemove(int index) {
    if (m_mergeProbing || index < 0 || index >= m_options.merge.files.size())
        return;
    m_options.merge.files.removeAt(index);
    update();
}

void StudioScreenController::mergeMove(int index, int delta) {
    if (m_mergeProbing)
        return;
    m_options.merge.files = StudioMerge::moved(m_options.merge.files, index, delta);
    update();
}

// This stays open while probing: the run works on its own copy of the options, so a change made
// then counts for the next run.
void StudioScreenController::setMergeCrossfade(bool on) {
    m_options.merge.crossfade = on;
    update();
}

void StudioScreenController::setMergeCrossfadeSeconds(double seconds) {
    // NaN has to be stopped before the clamp, since each comparison with it is false and
    // std::clamp would hand it straight back.
    if (std::isfinite(seconds)) {
        m_options.merge.crossfadeSeconds = std::clamp(seconds, StudioMerge::kShortestFade, StudioMerge::kLongestFade);
        update();
    }
}

void StudioScreenController::mergeProcess() { detach(runMerge(), this); }

// Probes the files one after another, checks that they can be joined and queues a single job. The
// size check comes before the probing flag is set, so a list that is too short never locks the
// tool.
QCoro::Task<> StudioScreenController::runMerge() {
    if (m_mergeProbing)
        co_return;
    if (m_options.merge.files.size() < 2) {
        Q_EMIT toast(QStringLiteral("info"), StudioText::tr(QStringLiteral("studio.merge.needTwo")));
        co_return;
    }
    const Lifetime life(m_scope);
    // The loop below awaits between files, so it walks this copy; walking the member's list would
    // break if that list were replaced meanwhile.
    const MergeOptions options = m_options.merge;
    m_mergeProbing = true;
    update();
    QList<std::optional<MediaInfo>> probes;
    const std::shared_ptr<StudioProbe> probe = m_services.probe;
    for (const QString& path : options.files) {
        auto probing = probe->probe(path);
        Result<std::optional<MediaInfo>> info = co_await caught(std::move(probing));
        if (!life)
            co_return;
        // One entry is added per file, with nullopt for a failed probe, so probes[i] belongs to
        // options.files[i]. Skipping failures would shift the later entries onto the wrong files.
        probes.append(info.isSuccess() ? *info.dataOrNull() : std::nullopt);
    }
    // Cleared before the checks that follow, so each way out of them leaves the list open to
    // edits.
    m_mergeProbing = false;
    update();
    // An edit while probing (a launch's new list) wins: nothing is queued.
    if (m_options.merge.files != options.files)
        co_return;
    if (!StudioMerge::canJoin(options.files, probes)) {
        Q_EMIT toast(QStringLiteral("info"), StudioText::tr(QStringLiteral("studio.merge.mixedTypes")));
        co_return;
    }
    // The first file stands as the job's input, while the whole list and its probes go into the
    // config. The list cannot be empty here, because fewer than two files were turned away at the
    // top.
    auto queuing = queue(StudioInput{options.files.front()}, StudioMerge::buildConfig(options, probes),
                         QStringLiteral("merged"), true);
    Result<ConversionJob> job = co_await caught(std::move(queuing));
    if (life)
        reportQueued(job, StudioToolId::merge);
}

} // namespace korvel
