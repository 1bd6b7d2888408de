/*
 * Keeps the page context of media URLs in a small list and answers lookups from it. stamp writes
 * an entry, and scopeFor wraps a context so that a chain of calls can carry it along, independent
 * of later eviction. Lookups go through exactEntryFor or entryFor: referer, title and thumbnail
 * may come from a URL with the same host and path, whereas headers and the manifest flag need the
 * identical URL. resolveExtractedTitle builds on the title lookup to choose between the recorded
 * and the extracted title.
 */
#include "features/download_model/domain/services/download_referer_holder.h"

#include <QRegularExpression>
#include <QUrl>

namespace korvel {

namespace {

// Scheme, port, query and fragment are left out, so two links to one file that differ just in a
// query token compare equal. The host ignores case, the path does not.
std::optional<std::pair<QString, QString>> hostAndPath(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return std::nullopt;
    return std::make_pair(parsed.host().toLower(), parsed.path());
}

std::optional<QString> trimmedOrNone(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return text->trimmed();
}

} // namespace

std::optional<SniffContext> DownloadRefererHolder::stamp(const QString& mediaUrl, const QString& referer,
                                                         const std::optional<QString>& title,
                                                         const std::optional<QString>& thumbnail,
                                                         const std::optional<HeaderMap>& headers,
                                                         const std::optional<QMap<QString, HeaderMap>>& byOrigin,
                                                         bool isHlsManifest)
{
    if (mediaUrl.isEmpty() || referer.isEmpty())
        return std::nullopt;
    // Positional initialisation: the values must follow the field order of SniffContext. formatId
    // is left empty, so stamping a URL again also drops a format chosen for it before.
    const SniffContext context{referer, title, thumbnail, headers, byOrigin, isHlsManifest};
    for (auto& entry : m_byUrl) {
        if (entry.first == mediaUrl) {
            // Replaced in place, which keeps URLs unique in the list but does not renew the
            // entry's age: it is still evicted by its first stamp.
            entry.second = context;
            return context;
        }
    }
    while (m_byUrl.size() >= capacity)
        m_byUrl.removeFirst();
    m_byUrl.append({mediaUrl, context});
    return context;
}

void DownloadRefererHolder::chooseFormat(const QString& pageUrl, const QString& formatId)
{
    // An empty id is ignored rather than clearing an earlier choice.
    for (auto& entry : m_byUrl)
        if (entry.first == pageUrl && !formatId.isEmpty())
            entry.second.formatId = formatId;
}

std::optional<QString> DownloadRefererHolder::takeFormat(const QString& pageUrl)
{
    for (auto& entry : m_byUrl)
        if (entry.first == pageUrl)
            return std::exchange(entry.second.formatId, std::nullopt);
    return std::nullopt;
}

SniffScope DownloadRefererHolder::scopeFor(const QString& mediaUrl, const SniffContext& context)
{
    if (mediaUrl.isEmpty())
        return std::nullopt;
    return ScopedSniffContext{mediaUrl, context};
}

std::optional<SniffContext> DownloadRefererHolder::exactEntryFor(const QString& mediaUrl, const SniffScope& scope) const
{
    // The scope wins over the shared list, even when the same URL has since been stamped with
    // another context.
    if (scope && scope->mediaUrl == mediaUrl)
        return scope->context;
    for (const auto& entry : m_byUrl)
        if (entry.first == mediaUrl)
            return entry.second;
    return std::nullopt;
}

// Tries four sources in order: scope by exact URL, list by exact URL, scope by host and path, list
// by host and path. An exact list entry therefore beats a scope that merely resembles the URL.
std::optional<SniffContext> DownloadRefererHolder::entryFor(const QString& mediaUrl, const SniffScope& scope) const
{
    if (auto exact = exactEntryFor(mediaUrl, scope))
        return exact;
    // Without this check, two unparsable URLs would compare equal as empty optionals and share a
    // context.
    const auto wanted = hostAndPath(mediaUrl);
    if (!wanted)
        return std::nullopt;
    if (scope && hostAndPath(scope->mediaUrl) == wanted)
        return scope->context;
    // Among several entries with the same host and path, the one stamped first answers.
    for (const auto& entry : m_byUrl)
        if (hostAndPath(entry.first) == wanted)
            return entry.second;
    return std::nullopt;
}

std::optional<QString> DownloadRefererHolder::lookup(const QString& mediaUrl, const SniffScope& scope) const
{
    const auto context = entryFor(mediaUrl, scope);
    return context ? std::optional<QString>(context->referer) : std::nullopt;
}

std::optional<QString> DownloadRefererHolder::lookupTitle(const QString& mediaUrl, const SniffScope& scope) const
{
    const auto context = entryFor(mediaUrl, scope);
    return context ? context->title : std::nullopt;
}

std::optional<QString> DownloadRefererHolder::lookupThumbnail(const QString& mediaUrl, const SniffScope& scope) const
{
    const auto context = entryFor(mediaUrl, scope);
    return context ? context->thumbnail : std::nullopt;
}

std::optional<HeaderMap> DownloadRefererHolder::lookupHeaders(const QString& mediaUrl, const SniffScope& scope) const
{
    // Exact on purpose of the result: a link with a changed query still finds its referer through
    // lookup, but gets no headers here.
    const auto context = exactEntryFor(mediaUrl, scope);
    return context ? context->headers : std::nullopt;
}

std::optional<QMap<QString, HeaderMap>>
DownloadRefererHolder::lookupRequestHeadersByOrigin(const QString& mediaUrl, const SniffScope& scope) const
{
    const auto context = exactEntryFor(mediaUrl, scope);
    return context ? context->requestHeadersByOrigin : std::nullopt;
}

bool DownloadRefererHolder::isHlsManifest(const QString& mediaUrl, const SniffScope& scope) const
{
    const auto context = exactEntryFor(mediaUrl, scope);
    return context && context->isHlsManifest;
}

// The extracted title stands unless it is empty, a generic word or merely the file name, or the
// URL is a manifest; then the recorded title replaces it. A blank recorded title counts as none.
QString DownloadRefererHolder::resolveExtractedTitle(const QString& mediaUrl, const QString& extractedTitle,
                                                     const SniffScope& scope) const
{
    const QString extracted = extractedTitle.trimmed();
    const auto recorded = trimmedOrNone(lookupTitle(mediaUrl, scope));
    if (!recorded || recorded->isEmpty())
        return extracted;
    if (extracted.isEmpty())
        return *recorded;
    const QUrl url(mediaUrl);
    const QString path = url.path(QUrl::FullyDecoded);
    const QString lowerPath = path.toLower();
    if (lowerPath.endsWith(QLatin1String(".m3u8")) || lowerPath.endsWith(QLatin1String(".mpd"))
        || lowerPath.endsWith(QLatin1String(".f4m")))
        return *recorded;
    static const QStringList genericWords{QStringLiteral("index"),  QStringLiteral("master"),
                                          QStringLiteral("manifest"), QStringLiteral("playlist"),
                                          QStringLiteral("stream"), QStringLiteral("video")};
    if (genericWords.contains(extracted.toLower()))
        return *recorded;
    // Decoded once by QUrl; a stray percent sign stays as it is rather than failing.
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return extracted;
    static const QRegularExpression extension(QStringLiteral("\\.[a-z0-9]{2,5}$"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString last = segments.last().trimmed();
    last.remove(extension);
    if (last.isEmpty())
        return extracted;
    // For a path ending in "clip42.mp4", an extracted "Clip42" says no more than the file name, so
    // the recorded title wins; "My holiday" would be kept.
    return extracted.toLower() == last.toLower() ? *recorded : extracted;
}

void DownloadRefererHolder::remove(const QString& mediaUrl)
{
    if (mediaUrl.isEmpty())
        return;
    // Matches the exact URL alone; a scope already handed out holds its own copy of the context
    // and is unaffected.
    m_byUrl.removeIf([&](const auto& entry) { return entry.first == mediaUrl; });
}

} // namespace korvel
