#pragma once

#include "features/youtube_search/domain/instagram_author_search_result.h"

#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

namespace korvel {

class InstagramAuthorSearchException final : public std::runtime_error {
public:
    explicit InstagramAuthorSearchException(const QString& message);
    QString message() const;
    // The text the search state keeps.
    QString text() const;
};

// Instagram has no keyword search here: a profile URL or an exact user name
// names one profile, found without the network.
namespace InstagramAuthorSearch {

// The profile the input names, or none.
std::optional<InstagramAuthorSearchResult> exactAuthorFromInput(const QString& input);
// The one profile; throws InstagramAuthorSearchException when there is none.
QList<InstagramAuthorSearchResult> search(const QString& query);

} // namespace InstagramAuthorSearch

} // namespace korvel
