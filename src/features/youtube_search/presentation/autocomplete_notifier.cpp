/*
 * Turns typing into delayed suggestion requests. fetchSuggestions writes the trimmed text to the
 * state and starts a timer; when it fires, fetch awaits m_suggest and publishes the answer. The
 * state's currentQuery links the two: fetch compares its own text with it before and after the
 * wait, so newer typing or clear makes an older request fall away.
 */
#include "features/youtube_search/presentation/autocomplete_notifier.h"

#include "core/errors/app_exception.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

namespace korvel {

AutocompleteNotifier::AutocompleteNotifier(Suggest suggest, std::shared_ptr<TimerSource> timers,
                                           QObject* parent)
    : StateNotifier<AutocompleteState>(AutocompleteState{}, parent)
    , m_suggest(std::move(suggest))
    , m_timers(std::move(timers)) {}

void AutocompleteNotifier::fetchSuggestions(const QString& text) {
    m_pending.reset();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return setState(AutocompleteState{});
    // The old suggestions stay on screen while the new ones are asked for.
    AutocompleteState waiting = state();
    waiting.isLoading = true;
    waiting.currentQuery = trimmed;
    waiting.error.reset();
    setState(waiting);
    m_pending = m_timers->singleShot(kDebounce, [this, trimmed] { detach(fetch(trimmed), this); });
}

void AutocompleteNotifier::clear() {
    m_pending.reset();
    setState(AutocompleteState{});
}

QCoro::Task<> AutocompleteNotifier::fetch(QString text) {
    if (state().currentQuery != text)
        co_return;
    // Taken before the wait, because the notifier may be destroyed while the answer is on its way;
    // `life` must then be tested before state() is touched.
    const Lifetime life(this);
    const Result<QStringList> answer = co_await m_suggest(text);
    if (!life || state().currentQuery != text)
        co_return;
    AutocompleteState shown = state();
    shown.isLoading = false;
    // A failure empties the old suggestions, so an error is not shown beside them.
    shown.suggestions = answer.isSuccess() ? answer.dataOrThrow() : QStringList();
    shown.error =
        answer.isSuccess() ? std::nullopt : std::optional<QString>(errorText(answer.exceptionOrNull()));
    setState(shown);
}

} // namespace korvel
