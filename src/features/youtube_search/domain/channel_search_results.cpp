#include "features/youtube_search/domain/channel_search_results.h"

#include <QRegularExpression>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

QString channelUrl(const QString& channelId) {
    const QString origin = u"https://www.youtube.com"_s;
    return channelId.startsWith(u'@') ? origin + u'/' + channelId : origin + u"/channel/"_s + channelId;
}

std::optional<YouTubeSearchResult> asChannelResult(const YouTubeSearchResult& result) {
    if (result.isChannel())
        return result;
    const QString channelId = result.channelId.value_or(QString()).trimmed();
    const QString channel = result.channel.value_or(QString()).trimmed();
    if (channelId.isEmpty() || channel.isEmpty())
        return std::nullopt;
    YouTubeSearchResult synthesised;
    synthesised.id = channelId;
    synthesised.channelId = channelId;
    synthesised.title = channel;
    synthesised.channel = channel;
    synthesised.url = channelUrl(channelId);
    return synthesised;
}

// The key serves comparison only and is lowercased. The channel id comes first, then the token in
// the address ("/channel/UC1?x=1" yields "uc1"), then the row's own id.
QString channelIdentity(const YouTubeSearchResult& result) {
    static const QRegularExpression token(u"(?:/@|/channel/|/user/|/c/)([^/?#]+)"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    const QString candidates[] = {result.channelId.value_or(QString()), token.match(result.url).captured(1),
                                  result.id};
    for (const QString& candidate : candidates) {
        if (!candidate.trimmed().isEmpty())
            return candidate.trimmed().toLower();
    }
    return {};
}

bool hasThumbnail(const YouTubeSearchResult& result) {
    return result.thumbnail && !result.thumbnail->isEmpty();
}

} // namespace

QList<YouTubeSearchResult> channelSearchResults(const QList<YouTubeSearchResult>& results) {
    QList<YouTubeSearchResult> channels;
    QHash<QString, qsizetype> positions;
    for (const YouTubeSearchResult& result : results) {
        const std::optional<YouTubeSearchResult> channel = asChannelResult(result);
        if (!channel)
            continue;
        const QString identity = channelIdentity(*channel);
        if (identity.isEmpty())
            continue;
        const auto known = positions.constFind(identity);
        if (known == positions.constEnd()) {
            positions.insert(identity, channels.size());
            channels.append(*channel);
        } else if (!hasThumbnail(channels.at(*known)) && hasThumbnail(*channel)) {
            // A row with a picture beats one without; otherwise the first stays. For UC1 without a
            // picture, UC2, then UC1 with one, the result is the later UC1 followed by UC2. Stored
            // positions stay valid because rows are never removed.
            channels[*known] = *channel;
        }
    }
    return channels;
}

} // namespace korvel
