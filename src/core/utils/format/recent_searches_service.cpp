/*
 * Keeps the search terms under one store key; each edit reads the whole list, changes it and
 * writes it back, with no copy held here.
 */
#include "core/utils/format/recent_searches_service.h"

#include "core/utils/format/string_list_store.h"

namespace korvel {

namespace {
const QString kKey = QStringLiteral("youtube_recent_searches");
constexpr qsizetype kMaxTerms = 15;
} // namespace

RecentSearchesService::RecentSearchesService(std::shared_ptr<StringListStore> store)
    : m_store(std::move(store))
{
}

QStringList RecentSearchesService::getRecentSearches() const
{
    return m_store->getStringList(kKey).value_or(QStringList());
}

QCoro::Task<> RecentSearchesService::addSearch(QString term)
{
    const QString trimmed = term.trimmed();
    if (trimmed.isEmpty())
        co_return;
    QStringList terms = getRecentSearches();
    // Removing the old copy first makes a repeated term move to the front: adding "b" to a, b, c
    // gives b, a, c.
    terms.removeOne(trimmed);
    terms.prepend(trimmed);
    co_await m_store->setStringList(kKey, terms.mid(0, kMaxTerms));
}

QCoro::Task<> RecentSearchesService::removeSearch(QString term)
{
    QStringList terms = getRecentSearches();
    // Not trimmed here, so the term must equal the stored text exactly.
    terms.removeOne(term);
    co_await m_store->setStringList(kKey, terms);
}

QCoro::Task<> RecentSearchesService::clearAll()
{
    co_await m_store->remove(kKey);
}

} // namespace korvel
