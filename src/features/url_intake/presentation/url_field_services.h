#pragma once

#include "features/url_intake/domain/command_bar_intake.h"

#include <memory>

namespace korvel {

class SearchSuggestionsNotifier;
class RecentSearchesNotifier;
class UrlFieldErrorNotifier;

// The URL field's suggestions and error line as the header reads them: the
// intake's search suggestions, the stored recent searches and the field's
// error notifier.
class UrlFieldServices final : public HeaderFieldServices {
    Q_OBJECT
public:
    UrlFieldServices(std::shared_ptr<SearchSuggestionsNotifier> suggestions,
                     std::shared_ptr<RecentSearchesNotifier> recent,
                     std::shared_ptr<UrlFieldErrorNotifier> fieldError, QObject* parent = nullptr);

    bool shouldFetchOnlineSuggestions(const QString& text, SmartInputType type) const override;
    void updateQuery(const QString& text) override;
    void clearSuggestions() override;
    QStringList suggestions() const override;
    bool suggestionsLoading() const override;
    QStringList recentSearches() const override;
    std::optional<QString> fieldError() const override;
    void clearFieldError() override;

private:
    std::shared_ptr<SearchSuggestionsNotifier> m_suggestions;
    std::shared_ptr<RecentSearchesNotifier> m_recent;
    std::shared_ptr<UrlFieldErrorNotifier> m_fieldError;
};

} // namespace korvel
