/*
 * Builds the identity scope of a TikTok post's downloads from its address: the post number found
 * in it, a random selection id that is new on each call, and the trimmed address itself.
 */
#include "features/download_runtime/domain/runtime/download_source_identity_context.h"

#include <QRegularExpression>
#include <QUuid>

namespace korvel {

namespace DownloadSourceIdentityContext {

DownloadSourceIdentityScope forTikTokPost(const QString& url) {
    const QString trimmed = url.trimmed();
    return DownloadSourceIdentityScope{QStringLiteral("tiktok_post"), tikTokPostIdFromUrl(trimmed),
                                       newTikTokPostSelectionId(), trimmed};
}

QString newTikTokPostSelectionId() {
    return QStringLiteral("tiktok_post_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::optional<QString> tikTokPostIdFromUrl(const QString& url) {
    // Takes the digits after "/video/" or "/photo/" in any letter case: "/video/123?x=1" gives
    // "123". An address without such a part gives none, and the scope is built all the same.
    static const QRegularExpression pattern(QStringLiteral("/(?:video|photo)/([0-9]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(url);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

bool isTikTokPostSelectionId(const std::optional<QString>& id) {
    return id && id->trimmed().startsWith(QLatin1String("tiktok_post_"));
}

} // namespace DownloadSourceIdentityContext

} // namespace korvel
