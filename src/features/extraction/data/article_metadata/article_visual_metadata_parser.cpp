/*
 * Finds media hints in raw HTML by running regular expressions over the text, with no document
 * tree. Image tags are gathered first with their offsets, because each video tag without a poster
 * then looks back for an image placed before it. Meta tags supply the page's title, description
 * and image, and the image also fills in when no video found a poster. The JSON-LD blocks are read
 * in a separate pass, where one walker carries its limits and its set of known URLs from block to
 * block.
 */
#include "features/extraction/data/article_metadata/article_visual_metadata_parser.h"

#include "core/utils/json_fields.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace korvel {

namespace {

// These limits bound the work a page can cause. The candidate and node limits count over all
// JSON-LD blocks of the page together, the depth limit within each block.
constexpr int kMaxCandidates = 32;
constexpr int kMaxNodes = 4096;
constexpr int kMaxDepth = 24;

const QRegularExpression::PatternOptions kCaseless = QRegularExpression::CaseInsensitiveOption;

// Gives the first quoted value that follows the name. The pattern needs at least one character
// between the quotes, so an empty attribute and an unquoted one both give none. Of the HTML
// entities, just the ampersand is decoded, which is what query strings in links need.
std::optional<QString> attribute(const QString& tag, const QString& name, bool decodeAmp = true)
{
    const QRegularExpression pattern(QRegularExpression::escape(name) + QStringLiteral(R"(\s*=\s*["']([^"']+)["'])"),
                                     kCaseless);
    const auto match = pattern.match(tag);
    if (!match.hasMatch())
        return std::nullopt;
    QString value = match.captured(1);
    if (decodeAmp)
        value.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return value;
}

// Relative references are joined to the page: on /news/1, img/p.jpg becomes /news/img/p.jpg.
// Absolute ones keep their own host.
QString resolved(const QUrl& page, const QString& reference) { return page.resolved(QUrl(reference)).toString(); }

// Turns away data: and javascript: references as well as addresses without a host.
bool isWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !url.host().isEmpty();
}

// Blank text counts as absent, and what remains is trimmed.
std::optional<QString> nonEmpty(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

// The URL a JSON-LD value stands for.
std::optional<QString> firstString(const Json& value)
{
    if (value.is_string())
        return toQString(value.get<std::string>());
    if (value.is_array()) {
        // The first element that yields a string wins, searched in depth; elements such as numbers
        // or empty objects are passed over.
        for (const Json& element : value) {
            if (auto text = firstString(element))
                return text;
        }
        return std::nullopt;
    }
    if (value.is_object()) {
        // The order is the preference. A key that is present but yields no string does not end the
        // search: with a null url, contentUrl is tried next.
        for (const char* key : {"url", "contentUrl", "@id"}) {
            const auto it = value.find(key);
            if (it == value.end())
                continue;
            if (auto text = firstString(*it))
                return text;
        }
    }
    return std::nullopt;
}

// JSON-LD allows one type or a list of them, so a list matches when one of its elements does.
bool isVideoObject(const Json& type)
{
    if (type.is_array())
        return std::any_of(type.begin(), type.end(), [](const Json& element) { return isVideoObject(element); });
    if (!type.is_string())
        return false;
    // Accepts the bare name and a full identifier whose last part, after a slash or a hash, is
    // that name, in upper or lower case.
    const QString text = toQString(type.get<std::string>()).trimmed().toLower();
    return text == QStringLiteral("videoobject") || text.endsWith(QStringLiteral("/videoobject"))
           || text.endsWith(QStringLiteral("#videoobject"));
}

// Depth-first search for video objects in JSON-LD. One instance serves the whole page, so limits
// and duplicate checks span its script blocks. The page URL is held by reference and must outlive
// the walk.
struct StructuredWalk {
    const QUrl& page;
    QList<StructuredArticleMediaCandidate> candidates;
    // Holds resolved URLs, so a relative and an absolute spelling of one video count as the same.
    QSet<QString> taken;
    int visited = 0;

    bool full() const { return candidates.size() >= kMaxCandidates; }

    std::optional<QString> resolvedWebUrl(const std::optional<QString>& reference) const
    {
        const auto text = nonEmpty(reference);
        if (!text)
            return std::nullopt;
        // Resolving comes before the check, since a relative reference has no scheme or host of
        // its own.
        const QUrl url = page.resolved(QUrl(*text));
        return isWebUrl(url) ? std::optional<QString>(url.toString()) : std::nullopt;
    }

    void visit(const Json& node, int depth)
    {
        // The depth test stands first, so nodes that lie too deep do not use up the node budget.
        // Plain values such as strings do count, as visit is called for them too.
        if (depth > kMaxDepth || visited++ >= kMaxNodes || full())
            return;
        if (node.is_array()) {
            for (const Json& element : node) {
                if (full())
                    return;
                visit(element, depth + 1);
            }
            return;
        }
        if (!node.is_object())
            return;
        // A video object with no usable contentUrl, or with one already taken, adds no candidate,
        // but its members are still walked below.
        if (isVideoObject(JsonLenient::memberOrNull(node, "@type"))) {
            const auto content = resolvedWebUrl(firstString(JsonLenient::memberOrNull(node, "contentUrl")));
            if (content && !taken.contains(*content)) {
                taken.insert(*content);
                StructuredArticleMediaCandidate candidate;
                candidate.contentUrl = *content;
                candidate.name = nonEmpty(firstString(JsonLenient::memberOrNull(node, "name")));
                candidate.description = nonEmpty(firstString(JsonLenient::memberOrNull(node, "description")));
                candidate.thumbnailUrl =
                    resolvedWebUrl(firstString(JsonLenient::memberOrNull(node, "thumbnailUrl")));
                candidate.duration =
                    parseIso8601Duration(firstString(JsonLenient::memberOrNull(node, "duration")));
                candidates.append(candidate);
            }
        }
        // Each member is followed, whatever its key, so videos nested in a graph list or inside an
        // article object are found as well.
        for (const auto& [key, value] : node.items()) {
            if (full())
                return;
            visit(value, depth + 1);
        }
    }
};

QList<StructuredArticleMediaCandidate> parseStructuredMedia(const QString& html, const QUrl& page)
{
    // The body is matched lazily, so each match ends at the nearest closing tag instead of
    // swallowing later scripts.
    static const QRegularExpression scripts(QStringLiteral(R"(<script\b([^>]*)>([\s\S]*?)</script\s*>)"), kCaseless);
    StructuredWalk walk{page, {}, {}, 0};
    for (auto it = scripts.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        // Parameters after the semicolon are cut off: "application/ld+json; charset=utf-8" is
        // still taken as JSON-LD.
        const QString type = attribute(match.captured(1), QStringLiteral("type"), false)
                                 .value_or(QString())
                                 .toLower()
                                 .section(QLatin1Char(';'), 0, 0)
                                 .trimmed();
        if (type != QStringLiteral("application/ld+json"))
            continue;
        // A block that does not parse is skipped, and the blocks after it still get their turn.
        const Json json = parseJsonLenient(match.captured(2).trimmed().toUtf8());
        if (!json.is_discarded())
            walk.visit(json, 0);
        // Once a limit is reached, visit would return at once, so the remaining blocks are not
        // even parsed.
        if (walk.full() || walk.visited >= kMaxNodes)
            break;
    }
    return walk.candidates;
}

} // namespace

// Years, months and weeks do not match, as the pattern has no place for them. Each part is
// optional, so "P" and "PT" match but add up to zero, which gives none.
std::optional<std::chrono::milliseconds> parseIso8601Duration(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    static const QRegularExpression pattern(
        QStringLiteral(R"(^P(?:(\d+(?:\.\d+)?)D)?(?:T(?:(\d+(?:\.\d+)?)H)?(?:(\d+(?:\.\d+)?)M)?(?:(\d+(?:\.\d+)?)S)?)?$)"),
        kCaseless);
    const auto match = pattern.match(text->trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // A part missing from the text has an empty capture and counts as zero.
    const auto part = [&match](int index) { return match.captured(index).isEmpty() ? 0.0 : match.captured(index).toDouble(); };
    // Folds days into hours, hours into minutes and so on. PT1H2M3.5S gives ((1 * 60 + 2) * 60 +
    // 3.5) * 1000 = 3,723,500 ms.
    const double total = (((part(1) * 24 + part(2)) * 60 + part(3)) * 60 + part(4)) * 1000;
    const double rounded = std::round(total);
    // The upper bound lies just under 2^53, where a double still holds whole numbers exactly, and
    // well inside the range of qint64, so the cast below cannot overflow.
    if (!std::isfinite(rounded) || rounded <= 0 || rounded > 9.0e15)
        return std::nullopt;
    return std::chrono::milliseconds(static_cast<qint64>(rounded));
}

ArticleVisualMetadata parseArticleVisualMetadata(const QString& html, const QUrl& pageUrl)
{
    static const QRegularExpression images(QStringLiteral(R"(<img\b[^>]*>)"), kCaseless);
    static const QRegularExpression videos(QStringLiteral(R"(<video\b[^>]*>)"), kCaseless);
    static const QRegularExpression metas(QStringLiteral(R"(<meta\b[^>]*>)"), kCaseless);
    static const QRegularExpression titleTag(QStringLiteral(R"(<title\b[^>]*>([\s\S]*?)</title\s*>)"), kCaseless);
    // Matches anywhere in the class text, so "post-thumbnail" qualifies too. An image without a
    // class never does.
    static const QRegularExpression posterClass(QStringLiteral("thumb|poster|video"), kCaseless);

    // Pairs of tag offset and resolved URL, in ascending offset because the matches come in
    // document order.
    std::vector<std::pair<qsizetype, QString>> imageCandidates;
    for (auto it = images.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        const QString tag = match.captured(0);
        if (!posterClass.match(attribute(tag, QStringLiteral("class")).value_or(QString())).hasMatch())
            continue;
        auto source = attribute(tag, QStringLiteral("src"));
        if (!source)
            source = attribute(tag, QStringLiteral("data-src"));
        if (!source)
            source = attribute(tag, QStringLiteral("data-original"));
        if (source && !source->isEmpty())
            imageCandidates.emplace_back(match.capturedStart(0), resolved(pageUrl, *source));
    }

    ArticleVisualMetadata metadata;
    // An image belongs to a video when it starts after the previous video tag and before this one.
    qsizetype previousVideoEnd = 0;
    for (auto it = videos.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        std::optional<QString> entry;
        if (const auto poster = attribute(match.captured(0), QStringLiteral("poster")); poster && !poster->isEmpty()) {
            entry = resolved(pageUrl, *poster);
        } else {
            // Later matches overwrite earlier ones, so the nearest image before the video wins.
            // With images at 100, 400 and 900 and video tags at 500 and 1000, the first video gets
            // the image at 400 and the second the one at 900.
            for (const auto& [offset, url] : imageCandidates) {
                if (offset >= previousVideoEnd && offset < match.capturedStart(0))
                    entry = url;
            }
        }
        // Appended even when empty, so that the position in the list stays the position of the
        // video on the page.
        metadata.videoPosterUrls.append(entry);
        previousVideoEnd = match.capturedEnd(0);
    }

    std::optional<QString> pageImage, title, description;
    for (auto it = metas.globalMatch(html); it.hasNext();) {
        const QString tag = it.next().captured(0);
        auto key = attribute(tag, QStringLiteral("property"));
        if (!key)
            key = attribute(tag, QStringLiteral("name"));
        const QString name = key.value_or(QString()).toLower();
        const QString content = attribute(tag, QStringLiteral("content")).value_or(QString()).trimmed();
        // Skipped before the chain below, so a blank tag cannot keep a later filled one from being
        // used.
        if (content.isEmpty())
            continue;
        // For each field the first tag in document order wins; neither of its two accepted names
        // has priority over the other.
        if (!pageImage && (name == QStringLiteral("og:image") || name == QStringLiteral("twitter:image")))
            pageImage = resolved(pageUrl, content);
        else if (!title && (name == QStringLiteral("og:title") || name == QStringLiteral("twitter:title")))
            title = content;
        else if (!description && (name == QStringLiteral("og:description") || name == QStringLiteral("description")))
            description = content;
    }
    if (!title) {
        const auto match = titleTag.match(html);
        if (match.hasMatch())
            title = match.captured(1).trimmed();
    }
    // Also true for an empty list, so a page without video tags but with a page image gets one
    // entry below. When there are videos and none has a poster, just the first receives the image.
    const bool noPoster = std::all_of(metadata.videoPosterUrls.cbegin(), metadata.videoPosterUrls.cend(),
                                      [](const auto& entry) { return !entry.has_value(); });
    if (noPoster && pageImage) {
        if (metadata.videoPosterUrls.isEmpty())
            metadata.videoPosterUrls.append(pageImage);
        else
            metadata.videoPosterUrls.first() = pageImage;
    }
    metadata.structuredMedia = parseStructuredMedia(html, pageUrl);
    metadata.title = nonEmpty(title);
    metadata.description = nonEmpty(description);
    metadata.thumbnailUrl = pageImage;
    return metadata;
}

} // namespace korvel
