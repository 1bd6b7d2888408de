/*
 * Gathers three notifiers behind the one interface the header reads. Calls go straight to the
 * notifier concerned and nothing is cached, so a getter gives the state of that moment. A change
 * in any of the three arrives as the same changed() signal, after which the header has to read
 * again.
 */
#include "features/url_intake/presentation/url_field_services.h"

#include "features/url_intake/presentation/search_suggestions_notifier.h"
#include "features/youtube_search/presentation/recent_searches_notifier.h"

namespace korvel {

UrlFieldServices::UrlFieldServices(std::shared_ptr<SearchSuggestionsNotifier> suggestions,
                                   std::shared_ptr<RecentSearchesNotifier> recent,
                                   std::shared_ptr<UrlFieldErrorNotifier> fieldError, QObject* parent)
    : HeaderFieldServices(parent)
    , m_suggestions(std::move(suggestions))
    , m_recent(std::move(recent))
    , m_fieldError(std::move(fieldError)) {
    // The members are used here because the parameters were already moved from. All three must be
    // non-null, as the methods below dereference them unchecked.
    connect(m_suggestions.get(), &StateNotifierBase::stateChanged, this, &HeaderFieldServices::changed);
    connect(m_recent.get(), &StateNotifierBase::stateChanged, this, &HeaderFieldServices::changed);
    connect(m_fieldError.get(), &UrlFieldErrorNotifier::stateChanged, this, &HeaderFieldServices::changed);
}

bool UrlFieldServices::shouldFetchOnlineSuggestions(const QString& text, SmartInputType type) const {
    // A static rule of the notifier: the answer depends on the arguments, not on this object's
    // suggestions.
    return SearchSuggestionsNotifier::shouldFetchOnlineSuggestions(text, type);
}

void UrlFieldServices::updateQuery(const QString& text) { m_suggestions->updateQuery(text); }

void UrlFieldServices::clearSuggestions() { m_suggestions->clear(); }

QStringList UrlFieldServices::suggestions() const { return m_suggestions->state().suggestions; }

bool UrlFieldServices::suggestionsLoading() const { return m_suggestions->state().isLoading; }

QStringList UrlFieldServices::recentSearches() const { return m_recent->state().terms; }

std::optional<QString> UrlFieldServices::fieldError() const { return m_fieldError->error(); }

void UrlFieldServices::clearFieldError() { m_fieldError->clear(); }

} // namespace korvel
