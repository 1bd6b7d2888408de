#pragma once

#include "core/errors/result.h"
#include "core/platform/timer_source.h"
#include "core/providers/state_notifier.h"

#include <QCoroTask>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

struct AutocompleteState {
    QStringList suggestions;
    bool isLoading = false;
    std::optional<QString> error;
    // The trimmed text the suggestions belong to.
    QString currentQuery;
    bool operator==(const AutocompleteState&) const = default;
};

// Search suggestions for what the user types, asked once the typing has
// paused; an answer for a text that is no longer in the field is dropped.
class AutocompleteNotifier final : public StateNotifier<AutocompleteState> {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDebounce{300};
    using Suggest = std::function<QCoro::Task<Result<QStringList>>(QString text)>;

    AutocompleteNotifier(Suggest suggest, std::shared_ptr<TimerSource> timers, QObject* parent = nullptr);

    void fetchSuggestions(const QString& text);
    void clear();

private:
    QCoro::Task<> fetch(QString text);

    Suggest m_suggest;
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<TimerSource::Handle> m_pending;
};

} // namespace korvel
