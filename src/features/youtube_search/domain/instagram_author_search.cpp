/*
 * Turns typed text into one Instagram profile by its form alone, so a result does not show that
 * the account exists. exactAuthorFromInput() reads the text first as an address, then as a bare
 * user name, and both ways end in profileOf(). search() wraps it and turns an empty answer into an
 * exception.
 */
#include "features/youtube_search/domain/instagram_author_search.h"

#include "features/extraction/domain/extraction/instagram_urls.h"

#include <QRegularExpression>
#include <QUrl>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

InstagramAuthorSearchException::InstagramAuthorSearchException(const QString& message)
    : std::runtime_error(message.toStdString()) {}

QString InstagramAuthorSearchException::message() const {
    return QString::fromStdString(what());
}

QString InstagramAuthorSearchException::text() const {
    return u"InstagramAuthorSearchException: "_s + message();
}

namespace InstagramAuthorSearch {

namespace {

// The id is in lower case so that spellings differing only in case share it: Cats.Daily gets the
// id cats.daily, while the URL keeps the typed letters.
InstagramAuthorSearchResult profileOf(const QString& username) {
    QUrl url;
    url.setScheme(u"https"_s);
    url.setHost(u"www.instagram.com"_s);
    url.setPath(u"/"_s + username + u"/"_s);
    return {username.toLower(), username, u"@"_s + username, url.toString(QUrl::FullyEncoded)};
}

std::optional<QString> usernameFromPath(const QUrl& url) {
    QStringList segments;
    // Empty pieces are dropped, so outer or doubled slashes do not count as segments.
    for (const QString& segment : url.path().split(u'/')) {
        if (!segment.trimmed().isEmpty())
            segments.append(segment.trimmed());
    }
    if (segments.isEmpty() || !InstagramProfile::isProfileUsername(segments.first()))
        return std::nullopt;
    if (segments.size() == 1)
        return segments.first();
    // After the name only these two tabs are accepted: name/reels gives the name, while
    // name/tagged or a third segment gives none.
    const QString second = segments.at(1).toLower();
    if (segments.size() == 2 && (second == u"posts"_s || second == u"reels"_s))
        return segments.first();
    return std::nullopt;
}

} // namespace

std::optional<InstagramAuthorSearchResult> exactAuthorFromInput(const QString& input) {
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression scheme(u"^https?://"_s);
    const QUrl url(scheme.match(text).hasMatch() ? text : u"https://"_s + text, QUrl::StrictMode);
    // An Instagram host settles the answer: a path that names no profile gives none and is not
    // tried again as a user name.
    if (url.isValid() && InstagramProfile::isInstagramHost(url.host())) {
        const std::optional<QString> name = usernameFromPath(url);
        return name ? std::optional(profileOf(*name)) : std::nullopt;
    }
    const QString name = (text.startsWith(u'@') ? text.mid(1) : text).trimmed();
    if (!InstagramProfile::isProfileUsername(name))
        return std::nullopt;
    return profileOf(name);
}

QList<InstagramAuthorSearchResult> search(const QString& query) {
    const std::optional<InstagramAuthorSearchResult> author = exactAuthorFromInput(query);
    if (!author)
        throw InstagramAuthorSearchException(u"Enter an Instagram profile URL or exact @username"_s);
    return {*author};
}

} // namespace InstagramAuthorSearch

} // namespace korvel
