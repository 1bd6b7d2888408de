#pragma once

#include "core/providers/provider.h"
#include "core/errors/result.h"
#include "core/platform/timer_source.h"
#include "core/providers/state_notifier.h"
#include "features/download_model/domain/services/url_classifier_service.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>
#include <memory>

namespace korvel {

class SearchSuggestionsState {
    Q_GADGET
    Q_PROPERTY(QString query MEMBER query)
    Q_PROPERTY(QStringList suggestions MEMBER suggestions)
    Q_PROPERTY(bool isLoading MEMBER isLoading)
    Q_PROPERTY(QString error READ errorOrEmpty)
    Q_PROPERTY(bool fetchesOnline MEMBER fetchesOnline)
public:
    QString query;
    QStringList suggestions;
    bool isLoading = false;
    std::optional<QString> error;
    bool fetchesOnline = false;

    // New suggestions for the same query: not loading; the error is the given one.
    SearchSuggestionsState copyWith(QStringList nextSuggestions, std::optional<QString> nextError = {}) const;
    QString errorOrEmpty() const { return error.value_or(QString()); }
    bool operator==(const SearchSuggestionsState&) const = default;
};

// Online suggestions for a search text in the URL field, fetched once the
// typing has paused; a result for an older text is dropped.
class SearchSuggestionsNotifier final : public StateNotifier<SearchSuggestionsState> {
    Q_OBJECT
    Q_PROPERTY(korvel::SearchSuggestionsState state READ state NOTIFY stateChanged)
public:
    static constexpr auto kDebounce = std::chrono::milliseconds(300);
    static constexpr int kMaxSuggestions = 8;
    using Fetch = std::function<QCoro::Task<Result<QStringList>>(QString query)>;

    SearchSuggestionsNotifier(Fetch fetch, std::shared_ptr<TimerSource> timers, QObject* parent = nullptr);
    ~SearchSuggestionsNotifier() override;

    Q_INVOKABLE void updateQuery(const QString& text);
    Q_INVOKABLE void clear();

    static bool shouldFetchOnlineSuggestions(const QString& text, SmartInputType type);
    static bool looksLikeUrlFragment(const QString& text);

private:
    QCoro::Task<> performFetch(QString query);

    Fetch m_fetch;
    std::shared_ptr<TimerSource> m_timers;
    UrlClassifierService m_classifier;
    std::unique_ptr<TimerSource::Handle> m_debounceTimer;
};

// The one message under the URL field.
class UrlFieldErrorNotifier final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
public:
    using QObject::QObject;
    const std::optional<QString>& error() const { return m_message; }
    QString message() const { return m_message.value_or(QString()); }
    // Publishes every time, also for the same message.
    void show(const QString& message);
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void stateChanged();

private:
    std::optional<QString> m_message;
};

// The message under the URL field; defined with the intake's other providers.
extern const Provider<UrlFieldErrorNotifier> urlFieldErrorProvider;

} // namespace korvel
