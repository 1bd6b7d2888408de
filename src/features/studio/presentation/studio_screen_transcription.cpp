// The subtitle tool's transcription: the engine and model fetched on first
// use, the run's progress, and its transcript as a new track.
#include "core/l10n/app_localizations.h"
#include "core/utils/async/detach.h"
#include "features/studio/domain/studio_subtitle_files.h"
#include "features/studio/domain/studio_text.h"
#include "features/studio/presentation/studio_screen_controller.h"

#include <cmath>

namespace korvel {

// Carries the engine's events back to the screen for one run. The input path and language are
// fixed at the start, so the finished transcript is matched to what was asked, not to what the
// screen shows by then.
class StudioScreenController::TranscriptionListener final : public WhisperListener {
public:
    TranscriptionListener(StudioScreenController& screen, Lifetime life, quint64 run, QString input, QString lang)
        : m_screen(screen)
        , m_life(std::move(life))
        , m_run(run)
        , m_input(std::move(input))
        , m_lang(std::move(lang)) {}

    void heard(const WhisperProgress& event) override {
        // The order matters: m_screen is a plain reference that may dangle, so m_life is tested
        // before anything is read through it. The run number then drops events of a run that was
        // cancelled or has ended.
        if (m_life && m_screen.m_sttRun == m_run)
            m_screen.heardTranscription(m_run, m_input, m_lang, event);
    }

private:
    StudioScreenController& m_screen;
    Lifetime m_life;
    quint64 m_run;
    QString m_input;
    QString m_lang;
};

// Maps one download onto half of the progress bar, starting at m_base. A fraction of 0.4 shows as
// 0.2 for the engine, whose base is 0.0, and as 0.7 for the model, whose base is 0.5.
class StudioScreenController::TranscriptionFetchListener final : public WhisperFetchListener {
public:
    TranscriptionFetchListener(StudioScreenController& screen, Lifetime life, quint64 run, double base)
        : m_screen(screen)
        , m_life(std::move(life))
        , m_run(run)
        , m_base(base) {}

    void fetched(double fraction) override {
        if (m_life && m_screen.m_sttRun == m_run) {
            m_screen.m_sttProgress = m_base + std::clamp(fraction, 0.0, 1.0) * 0.5;
            m_screen.update();
        }
    }

private:
    StudioScreenController& m_screen;
    Lifetime m_life;
    quint64 m_run;
    double m_base;
};

void StudioScreenController::fillTranscription(StudioSubtitlesView& view) const {
    view.sttRunning = m_sttRunning;
    view.sttProgress = std::clamp(m_sttProgress, 0.0, 1.0);
    view.sttStage = m_sttStage.isEmpty() ? StudioText::tr(QStringLiteral("studio.transcribe.working")) : m_sttStage;
    // Built from the clamped value, so the text stays within 0% and 100%; 0.456 reads "46%".
    view.sttPercent = QString::number(qRound(view.sttProgress * 100)) + u'%';
    view.sttEta = StudioTranscription::eta(m_input.durationMs(), m_sttQuality);
    // The estimate is made from the input's length and the chosen quality; when it comes back
    // empty, the note without a time is used.
    view.sttNote = view.sttEta.isEmpty()
                       ? StudioText::tr(QStringLiteral("studio.transcribe.localNote"))
                       : StudioText::tr(QStringLiteral("studio.transcribe.localNoteEta"), {{QStringLiteral("eta"), view.sttEta}});
    view.sttQuality = StudioTranscription::row(m_sttQuality).id;
    view.sttTranslate = m_sttTranslate;
    for (const SttQualityRow& row : StudioTranscription::qualities())
        view.sttQualities.append(
            {row.id,
             StudioText::tr(QStringLiteral("studio.subtitles.qualityOption"),
                            {{QStringLiteral("label"), row.label}, {QStringLiteral("size"), row.size}}),
             row.description});
}

void StudioScreenController::setSttQuality(const QString& id) {
    if (const std::optional<WhisperQuality> quality = StudioTranscription::qualityFromId(id)) {
        m_sttQuality = *quality;
        update();
    }
}

void StudioScreenController::setSttTranslate(bool on) {
    m_sttTranslate = on;
    update();
}

// Clears the running flag and refreshes; an empty key ends the run without a toast. The run number
// and m_sttHold are left alone, so callers that must silence late events move the number
// themselves.
void StudioScreenController::endTranscription(const QString& errorKey) {
    m_sttRunning = false;
    update();
    if (!errorKey.isEmpty())
        Q_EMIT toast(QStringLiteral("error"), StudioText::tr(errorKey));
}

void StudioScreenController::cancelTranscribe() {
    // The run's number moves on first: the engine's "Cancelled" finds it stale.
    ++m_sttRun;
    m_services.speech->cancel();
    m_sttHold.reset();
    // Cancelling while idle is allowed: the number still moves, but there is no running state to
    // end.
    if (m_sttRunning)
        endTranscription();
}

QCoro::Task<> StudioScreenController::transcribeTask(QString lang) {
    if (!hasInput() || m_sttRunning)
        co_return;
    const Lifetime life(m_scope);
    const std::shared_ptr<StudioSpeech> speech = m_services.speech;
    const std::optional<QString> ffmpeg = co_await speech->ffmpegPath();
    // m_sttRunning is tested again because it is set only further down: two calls could both pass
    // the first test and wait here, and the second must stop now.
    if (!life || m_sttRunning)
        co_return;
    if (!ffmpeg) {
        Q_EMIT toast(QStringLiteral("error"), StudioText::tr(QStringLiteral("studio.error.ffmpegMissing")));
        co_return;
    }
    // From here on the number stands for this run. After each later await it is compared again,
    // since a cancel or a newer run may have moved it.
    const quint64 run = ++m_sttRun;
    // The transcript belongs to this input, whatever is chosen meanwhile.
    const QString input = m_input.path;
    // Quality and translation are copied so that changes made in the panel during the downloads
    // affect the next run, not this one.
    const WhisperQuality quality = m_sttQuality;
    const bool translate = m_sttTranslate;
    m_sttRunning = true;
    m_sttProgress = 0;
    m_sttStage = StudioText::tr(QStringLiteral("studio.transcribe.stagePreparing"));
    update();
    const auto progressFrom = [this, life, run](double base) {
        return std::make_shared<TranscriptionFetchListener>(*this, life, run, base);
    };
    const bool engine = co_await speech->hasEngine();
    if (!life || m_sttRun != run)
        co_return;
    if (!engine) {
        m_sttStage = StudioText::tr(QStringLiteral("studio.transcribe.stageEngine"));
        update();
        auto fetching = speech->ensureEngine(progressFrom(0.0));
        const bool fetched = co_await std::move(fetching);
        // A stop during the download leaves the rest undone.
        if (!life || m_sttRun != run)
            co_return;
        // Only a run that is still current reports a failed download; a cancelled one has already
        // left through the check above.
        if (!fetched) {
            endTranscription(QStringLiteral("studio.transcribe.engineFailed"));
            co_return;
        }
    }
    const bool model = co_await speech->hasModel(quality);
    if (!life || m_sttRun != run)
        co_return;
    if (!model) {
        m_sttStage = StudioText::tr(QStringLiteral("studio.transcribe.stageModel"),
                                    {{QStringLiteral("quality"), StudioTranscription::row(quality).label}});
        update();
        // Starts at 0.5 even when the engine was already there, so fetching the model alone fills
        // the second half of the bar.
        auto fetching = speech->ensureModel(quality, progressFrom(0.5));
        const bool fetched = co_await std::move(fetching);
        if (!life || m_sttRun != run)
            co_return;
        if (!fetched) {
            endTranscription(QStringLiteral("studio.transcribe.modelFailed"));
            co_return;
        }
    }
    // Listening reports its own fraction from 0 to 1, so the download's share of the bar is
    // dropped first.
    m_sttProgress = 0;
    m_sttStage = StudioText::tr(QStringLiteral("studio.transcribe.stageListening"));
    update();
    // Releases the previous hold before the new transcription starts. Assignment alone would do so
    // only after transcribe() had returned.
    m_sttHold.reset();
    // A translated transcript is labelled "eng", while the engine is still told the language that
    // was asked for.
    const QString resultLang = translate ? QStringLiteral("eng") : lang;
    m_sttHold = speech->transcribe(*ffmpeg, StudioTranscription::engineLanguage(lang), input, quality, translate,
                                   std::make_shared<TranscriptionListener>(*this, life, run, input, resultLang));
}

// Sorts an event by what it carries: an error ends the run, an event without an srtPath is
// progress, and one with it is the finished transcript. The error is tested first, so it wins over
// a path in the same event.
void StudioScreenController::heardTranscription(quint64 run, const QString& inputPath, const QString& lang,
                                                const WhisperProgress& event) {
    if (event.error) {
        // Moving the number makes the listener drop anything this run still sends.
        ++m_sttRun;
        endTranscription();
        if (*event.error != u"Cancelled")
            Q_EMIT toast(QStringLiteral("error"), *event.error);
        return;
    }
    if (!event.srtPath) {
        m_sttProgress = std::clamp(event.fraction, 0.0, 1.0);
        if (!event.stage.isEmpty())
            m_sttStage = event.stage;
        update();
        return;
    }
    Q_ASSERT(run == m_sttRun);
    ++m_sttRun;
    // The run ends before the inputs are compared; otherwise a transcript for a replaced file
    // would leave the screen marked as running.
    endTranscription();
    // Another input took the screen meanwhile: its list gets nothing of this one.
    if (m_input.path != inputPath)
        return;
    const std::optional<QString> text = m_services.subtitleFiles->readImport(*event.srtPath);
    // An unreadable file and one without any lines both become an empty list and show the same "no
    // speech" message.
    QList<SubtitleLine> lines = text ? parseSubtitles(*text) : QList<SubtitleLine>{};
    if (lines.isEmpty()) {
        Q_EMIT toast(QStringLiteral("info"), StudioText::tr(QStringLiteral("studio.transcribe.noSpeech")));
        return;
    }
    // Counted before the lines are moved into the track, since the moved-from list can't be relied
    // on for the toast.
    const qsizetype n = lines.size();
    m_options.subtitles.tracks.append(SubTrack{lang, std::nullopt, true, true, std::move(lines)});
    openLoadedTrack(int(m_options.subtitles.tracks.size()) - 1);
    Q_EMIT toast(QStringLiteral("info"), AppLocalizations::cldrPlural(QStringLiteral("studio.transcribe.done"), n,
                                                                     {{QStringLiteral("count"), QString::number(n)}}));
}

} // namespace korvel
