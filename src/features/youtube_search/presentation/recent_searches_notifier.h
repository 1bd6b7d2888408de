#pragma once

#include "core/providers/state_notifier.h"

#include <QCoroTask>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class RecentSearchesService;

// The recent search terms as the views show them: loading at first, then
// the stored list, or the error of the last operation.
struct RecentSearchesState {
    bool isLoading = true;
    QStringList terms;
    std::optional<QString> error;
    bool operator==(const RecentSearchesState&) const = default;
};

// Loads the list at once and publishes it again after every change.
class RecentSearchesNotifier final : public StateNotifier<RecentSearchesState> {
    Q_OBJECT
public:
    using ServiceSource = std::function<QCoro::Task<std::shared_ptr<RecentSearchesService>>()>;

    explicit RecentSearchesNotifier(ServiceSource service, QObject* parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> addSearch(QString term);
    QCoro::Task<> removeSearch(QString term);
    QCoro::Task<> clearAll();

private:
    using Change = std::function<QCoro::Task<>(RecentSearchesService&)>;
    QCoro::Task<> change(Change change);
    QCoro::Task<std::shared_ptr<RecentSearchesService>> service();
    void publishError(const std::exception_ptr& error);

    ServiceSource m_source;
    std::shared_ptr<RecentSearchesService> m_service;
};

} // namespace korvel
