/*
 * Keeps the table of speech models and derives from it the lookup by id and the estimated working
 * time. It also maps a subtitle language to the code handed to the engine.
 */
#include "features/studio/domain/studio_transcription.h"

#include "features/studio/domain/studio_languages.h"
#include "features/studio/domain/studio_text.h"

#include <cmath>

namespace korvel {

// Built once on first use and kept for the whole run, so the references that row hands out stay
// valid.
const QList<SttQualityRow>& StudioTranscription::qualities() {
    static const QList<SttQualityRow> rows{
        {WhisperQuality::fast, QStringLiteral("fast"), QStringLiteral("Fast"), QStringLiteral("57 MB"),
         QStringLiteral("Quickest. Fine for clear English speech."), 1.6},
        {WhisperQuality::balanced, QStringLiteral("balanced"), QStringLiteral("Balanced"), QStringLiteral("190 MB"),
         QStringLiteral("Recommended — clearly better, especially for languages other than English."), 4},
        {WhisperQuality::best, QStringLiteral("best"), QStringLiteral("Best"), QStringLiteral("539 MB"),
         QStringLiteral("Most accurate, and much slower. Worth it for difficult audio."), 10},
    };
    return rows;
}

const SttQualityRow& StudioTranscription::row(WhisperQuality quality) {
    // The enum value is the index, so the table's order has to match the values of WhisperQuality.
    return qualities()[int(quality)];
}

std::optional<WhisperQuality> StudioTranscription::qualityFromId(const QString& id) {
    for (const SttQualityRow& r : qualities())
        if (r.id == id)
            return r.quality;
    return std::nullopt;
}

QString StudioTranscription::eta(qint64 durationMs, WhisperQuality quality) {
    const qint64 seconds = durationMs / 1000;
    if (seconds < 1)
        return QString();
    const double estimate = double(seconds) * row(quality).speedFactor;
    // From 90 seconds on, the rounded count is at least 2, so the singular text covers everything
    // below. A minute of media at factor 10 gives 600 seconds, shown as 10 minutes.
    if (estimate < 90)
        return StudioText::tr(QStringLiteral("studio.transcribe.etaMinute"));
    return StudioText::tr(QStringLiteral("studio.transcribe.etaMinutes"),
                          {{QStringLiteral("count"), QString::number(qint64(std::round(estimate / 60)))}});
}

QString StudioTranscription::engineLanguage(const QString& lang) {
    if (lang == u"und")
        return QStringLiteral("auto");
    const std::optional<SubLang> found = StudioLanguages::find(lang);
    return found ? found->code : QStringLiteral("auto");
}

} // namespace korvel
