/*
 * Supplies online search suggestions for typed text and, in a separate small notifier, holds the
 * URL field's error. updateQuery publishes a new state at once and, for text that qualifies,
 * starts a debounce timer that leads to performFetch. The query kept in the state ties the steps
 * together: an answer is published only while the state still holds the query it was fetched for,
 * so a late one cannot overwrite newer text.
 */
#include "features/url_intake/presentation/search_suggestions_notifier.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

#include <QRegularExpression>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

// Ends the loading state whatever the outcome; the query and fetchesOnline are kept.
SearchSuggestionsState SearchSuggestionsState::copyWith(QStringList nextSuggestions,
                                                        std::optional<QString> nextError) const {
    SearchSuggestionsState next = *this;
    next.suggestions = std::move(nextSuggestions);
    next.isLoading = false;
    next.error = std::move(nextError);
    return next;
}

SearchSuggestionsNotifier::SearchSuggestionsNotifier(Fetch fetch, std::shared_ptr<TimerSource> timers,
                                                     QObject* parent)
    : StateNotifier<SearchSuggestionsState>(SearchSuggestionsState{}, parent)
    , m_fetch(std::move(fetch))
    , m_timers(std::move(timers)) {}

SearchSuggestionsNotifier::~SearchSuggestionsNotifier() = default;

void SearchSuggestionsNotifier::updateQuery(const QString& text) {
    m_debounceTimer.reset();
    const QString query = text.trimmed();
    // Starting from an empty state drops the suggestions and error of the previous text.
    SearchSuggestionsState next;
    next.query = query;
    if (!shouldFetchOnlineSuggestions(query, m_classifier.classify(query))) {
        setState(next);
        return;
    }
    next.isLoading = true;
    next.fetchesOnline = true;
    // Must be set before the timer fires, as performFetch compares its query with this state.
    setState(next);
    m_debounceTimer = m_timers->singleShot(Microseconds(kDebounce), [this, query] {
        m_debounceTimer.reset();
        detach(performFetch(query), this);
    });
}

void SearchSuggestionsNotifier::clear() {
    m_debounceTimer.reset();
    setState(SearchSuggestionsState{});
}

QCoro::Task<> SearchSuggestionsNotifier::performFetch(QString query) {
    if (state().query != query || !state().fetchesOnline) {
        co_return;
    }
    const Lifetime life(this);
    auto fetching = m_fetch(query);
    const Result<QStringList> result = co_await std::move(fetching);
    // `life` is tested first, since state() may not be read once the notifier is gone.
    if (!life || state().query != query || !state().fetchesOnline) {
        co_return;
    }
    if (result.isSuccess()) {
        setState(state().copyWith(result.dataOrThrow().mid(0, kMaxSuggestions)));
    } else {
        // A failure also empties the suggestions.
        setState(state().copyWith({}, AppExceptionX::readableMessage(result.exceptionOrNull(), {})));
    }
}

// Keywords need two characters after trimming: "a" is not looked up, "ab" is.
bool SearchSuggestionsNotifier::shouldFetchOnlineSuggestions(const QString& text, SmartInputType type) {
    const QString trimmed = text.trimmed();
    return type == SmartInputType::searchKeyword && trimmed.size() >= 2 && !looksLikeUrlFragment(trimmed);
}

bool SearchSuggestionsNotifier::looksLikeUrlFragment(const QString& text) {
    // The ending must close the text or be followed by / ? # or a colon: "notes.io/a" matches,
    // "notes.iota" does not.
    static const QRegularExpression domainLike(
        u"(^|\\s)([a-z0-9-]+\\.)+(com|net|org|app|io|co|vn|tv|me|gg|ly|be|info|biz)([/\\?#:]|$)"_s,
        QRegularExpression::CaseInsensitiveOption);
    const QString lower = text.trimmed().toLower();
    if (lower.isEmpty()) {
        return false;
    }
    return lower.contains("://"_L1) || lower.startsWith("http://"_L1) || lower.startsWith("https://"_L1)
           || lower.startsWith("www."_L1) || lower.contains(" www."_L1) || lower.contains("watch?v="_L1)
           || lower.contains("playlist?list="_L1) || lower.contains("youtube.com"_L1) || lower.contains("youtu.be"_L1)
           || domainLike.match(lower).hasMatch();
}

// Signals even when the message is the same as before, whereas clear() stays silent if there is
// none.
void UrlFieldErrorNotifier::show(const QString& message) {
    m_message = message;
    Q_EMIT stateChanged();
}

void UrlFieldErrorNotifier::clear() {
    if (!m_message) {
        return;
    }
    m_message.reset();
    Q_EMIT stateChanged();
}

} // namespace korvel
