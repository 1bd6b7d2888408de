/*
 * Derives the processing card's progress fraction and subtitle from one state, time and optional
 * encode entry.
 */
#include "features/download_detail/domain/detail_processing.h"

#include "core/l10n/app_localizations.h"

namespace korvel {

ProcessingCardLine processingCardLine(const ProcessingState& state, Instant now,
                                      const std::optional<MediaOutputProgressEntry>& encode)
{
    ProcessingCardLine line;
    // While waiting for an output slot no fraction is given, even if the state could supply one.
    line.fraction = state.waitingForOutputSlot ? std::nullopt : state.fraction(encode);
    const std::optional<QString> detail = state.detail(now, encode);
    // Without a fraction the detail is worded as elapsed time; with one, or while waiting, it is
    // shown unchanged, and a missing detail gives an empty subtitle.
    if (!state.waitingForOutputSlot && detail && !line.fraction)
        line.subtitle = AppLocalizations::tr(QStringLiteral("rightPanel.processingElapsed"), {},
                                             {{QStringLiteral("time"), *detail}});
    else
        line.subtitle = detail.value_or(QString());
    return line;
}

} // namespace korvel
