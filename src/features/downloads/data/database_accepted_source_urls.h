#pragma once

#include "features/downloads/domain/accepted_source_urls.h"

namespace korvel {

class AppDatabase;

// Which of the URLs the execution tables hold (as a session's source or
// canonical source URL, or an item's raw or canonical URL): answered now and
// again after every change of those tables, for as long as the handle lives.
// Blank URLs are dropped; none left answers an empty set once. A database
// closed meanwhile answers nothing.
class DatabaseAcceptedSourceUrls final : public AcceptedSourceUrls {
public:
    explicit DatabaseAcceptedSourceUrls(std::weak_ptr<AppDatabase> database);

    std::shared_ptr<void> watch(QSet<QString> urls, std::function<void(QSet<QString>)> onAccepted) override;

private:
    std::weak_ptr<AppDatabase> m_database;
};

} // namespace korvel
