// Silence removal: a scan with ffmpeg, held for a preview, then one cut job.
#include "core/utils/async/detach.h"
#include "features/studio/domain/studio_ports.h"
#include "features/studio/domain/studio_text.h"
#include "features/studio/presentation/studio_screen_controller.h"

namespace korvel {

// Ranges held from a scan fit only the level they were scanned at, so a new level drops them and
// the next run scans again. Text that names no level changes nothing and keeps the held ranges.
void StudioScreenController::setSilenceLevel(const QString& level) {
    if (const std::optional<SilenceLevel> l = silenceLevelFromString(level)) {
        m_options.desilence.level = *l;
        m_silenceRanges.reset();
        update();
    }
}

void StudioScreenController::scanSilence() { detach(scanSilenceTask(), this); }

// The path is taken by value, so the coroutine owns it across the await. A failed scan comes back
// as an empty list, which callers cannot tell from a file without silence.
QCoro::Task<QList<MsRange>> StudioScreenController::detectSilence(QString path) {
    // The local shared pointer keeps the scanner alive until the await ends, even if the
    // controller goes first.
    const std::shared_ptr<StudioSilenceScan> scan = m_services.silence;
    auto detecting = scan->detect(path, m_options.desilence.level, m_input.durationMs());
    Result<QList<MsRange>> found = co_await caught(std::move(detecting));
    co_return found.isSuccess() ? *found.dataOrNull() : QList<MsRange>{};
}

QCoro::Task<> StudioScreenController::scanSilenceTask() {
    if (!hasInput() || m_silenceScanning)
        co_return;
    // Only media info that is there and reports no audio stops the scan. A file without media info
    // is scanned anyway.
    if (m_input.mediaInfo && !m_input.mediaInfo->hasAudio) {
        Q_EMIT toast(QStringLiteral("warning"), StudioText::tr(QStringLiteral("studio.error.noAudioToScan")));
        co_return;
    }
    const Lifetime life(m_scope);
    const QString path = m_input.path;
    // Set before the await, so a second scan, or a run started meanwhile, returns at its own
    // guard.
    m_silenceScanning = true;
    update();
    auto detecting = detectSilence(path);
    const QList<MsRange> found = co_await std::move(detecting);
    if (!life)
        co_return;
    // Cleared before the path is compared, or a change of input during the scan would leave both
    // tasks blocked for good.
    m_silenceScanning = false;
    // A result belongs to the file it was scanned from.
    if (m_input.path == path)
        m_silenceRanges = found;
    update();
}

QCoro::Task<> StudioScreenController::runDesilence() {
    if (m_silenceScanning)
        co_return;
    if (m_input.mediaInfo && !m_input.mediaInfo->hasAudio) {
        Q_EMIT toast(QStringLiteral("warning"), StudioText::tr(QStringLiteral("studio.error.noAudioForSilence")));
        co_return;
    }
    const Lifetime life(m_scope);
    // The job is built from this copy, so a new input chosen during an await cannot mix two files
    // in one job.
    const StudioInput input = m_input;
    QList<MsRange> silences;
    // What counts is that a scan was held, not what it found: a held empty list also skips the
    // second scan and ends in the toast below.
    if (m_silenceRanges) {
        silences = *m_silenceRanges;
    } else {
        m_silenceScanning = true;
        update();
        auto detecting = detectSilence(input.path);
        silences = co_await std::move(detecting);
        if (!life)
            co_return;
        m_silenceScanning = false;
        update();
        if (m_input.path != input.path)
            co_return;
    }
    const qint64 d = input.durationMs();
    if (d < 1 || silences.isEmpty()) {
        Q_EMIT toast(QStringLiteral("warning"), StudioText::tr(QStringLiteral("studio.error.noSilenceFound")));
        co_return;
    }
    const QList<MsRange> kept = StudioSilence::keptFromSilences(silences, d);
    if (kept.isEmpty()) {
        Q_EMIT toast(QStringLiteral("warning"), StudioText::tr(QStringLiteral("studio.error.allSilent")));
        co_return;
    }
    auto queuing = queue(input, StudioSilence::buildConfig(kept, input), QStringLiteral("nosilence"), true);
    Result<ConversionJob> job = co_await caught(std::move(queuing));
    if (life)
        reportQueued(job, StudioToolId::desilence);
}

} // namespace korvel
