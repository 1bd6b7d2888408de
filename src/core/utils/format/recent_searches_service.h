#pragma once

#include <QCoroTask>
#include <QStringList>
#include <memory>

namespace korvel {

class StringListStore;

// The recent search terms, newest first, at most 15, compared exactly.
class RecentSearchesService final {
public:
    explicit RecentSearchesService(std::shared_ptr<StringListStore> store);

    QStringList getRecentSearches() const;
    QCoro::Task<> addSearch(QString term);
    QCoro::Task<> removeSearch(QString term);
    QCoro::Task<> clearAll();

private:
    std::shared_ptr<StringListStore> m_store;
};

} // namespace korvel
