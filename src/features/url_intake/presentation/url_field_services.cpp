#include "features/url_intake/presentation/url_field_services.h"

#include "features/url_intake/presentation/search_suggestions_notifier.h"
#include "features/youtube_search/presentation/recent_searches_notifier.h"

namespace korvel {

HomeHeaderFieldServices::HomeHeaderFieldServices(std::shared_ptr<HomeSearchSuggestionsNotifier> suggestions,
                                                 std::shared_ptr<RecentSearchesNotifier> recent,
                                                 std::shared_ptr<UrlFieldErrorNotifier> fieldError, QObject* parent)
    : HeaderFieldServices(parent)
    , m_suggestions(std::move(suggestions))
    , m_recent(std::move(recent))
    , m_fieldError(std::move(fieldError))
{
    connect(m_suggestions.get(), &StateNotifierBase::stateChanged, this, &HeaderFieldServices::changed);
    connect(m_recent.get(), &StateNotifierBase::stateChanged, this, &HeaderFieldServices::changed);
    connect(m_fieldError.get(), &UrlFieldErrorNotifier::stateChanged, this, &HeaderFieldServices::changed);
}

bool HomeHeaderFieldServices::shouldFetchOnlineSuggestions(const QString& text, SmartInputType type) const
{
    return HomeSearchSuggestionsNotifier::shouldFetchOnlineSuggestions(text, type);
}

void HomeHeaderFieldServices::updateQuery(const QString& text) { m_suggestions->updateQuery(text); }

void HomeHeaderFieldServices::clearSuggestions() { m_suggestions->clear(); }

QStringList HomeHeaderFieldServices::suggestions() const { return m_suggestions->state().suggestions; }

bool HomeHeaderFieldServices::suggestionsLoading() const { return m_suggestions->state().isLoading; }

QStringList HomeHeaderFieldServices::recentSearches() const { return m_recent->state().terms; }

std::optional<QString> HomeHeaderFieldServices::fieldError() const { return m_fieldError->error(); }

void HomeHeaderFieldServices::clearFieldError() { m_fieldError->clear(); }

} // namespace korvel
