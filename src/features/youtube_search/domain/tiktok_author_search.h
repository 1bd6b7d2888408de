#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

namespace korvel {

// One TikTok creator; `uniqueId` (the handle, never empty) is its identity,
// compared without regard to letter case.
struct TikTokAuthorSearchResult {
    QString id;
    QString uniqueId;
    QString nickname;
    QString profileUrl;
    std::optional<QString> avatarUrl;
    std::optional<QString> bio;
    bool isVerified = false;
    std::optional<qint64> followerCount;
    std::optional<qint64> videoCount;
    bool isPrivate = false;
    bool operator==(const TikTokAuthorSearchResult&) const = default;
};

struct TikTokAuthorSearchPage {
    QList<TikTokAuthorSearchResult> authors;
    qint64 cursor = 0;
    bool hasMore = false;
    bool operator==(const TikTokAuthorSearchPage&) const = default;
};

class TikTokAuthorSearchException final : public std::runtime_error {
public:
    explicit TikTokAuthorSearchException(const QString& message);
    QString message() const;
    // The text the search state keeps.
    QString text() const;
};

// The rules of creator search that need no network.
namespace TikTokAuthorSearch {

inline constexpr qint64 kMaxBodyBytes = 2 * 1024 * 1024;

// The one creator an "@handle" or a profile URL names, or none.
std::optional<TikTokAuthorSearchResult> exactAuthorFromInput(const QString& input);
// The keyword sent for an input.
QString normalizedKeyword(const QString& input);
// The page of one exact author.
TikTokAuthorSearchPage exactPage(const TikTokAuthorSearchResult& author);
QString profileUrlFor(const QString& handle);
bool isTikTokHost(const QString& host);
// The resolver's answer to a user search asked at `cursor`; throws
// TikTokAuthorSearchException for a body that is no strict UTF-8 JSON
// object, or an answer that says the service is unavailable.
TikTokAuthorSearchPage parsePage(const QByteArray& body, qint64 cursor);

} // namespace TikTokAuthorSearch

} // namespace korvel
