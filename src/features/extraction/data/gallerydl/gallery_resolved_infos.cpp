/*
 * Keeps recent gallery results in memory and picks single items out of them, with extra rules for
 * TikTok posts. remember stores one shared entry under up to two keys, and item, tiktokItem and
 * items look it up through fresh, which checks its age. tiktokItem then hands the result to
 * selectTikTokItem, which acts on a selector made by TikTokItemSelector::parse. Lookups can erase
 * stale keys, so they change the cache as well as read it.
 */
#include "features/extraction/data/gallerydl/gallery_resolved_infos.h"

#include "core/utils/url/host_match.h"

#include <QRegularExpression>
#include <QUrl>

namespace korvel {

namespace {

// Ranks a video by pixel count plus bonuses from its label. A 1080 by 1920 item scores 2,073,600,
// and "hd" in the label lifts it to 502,073,600, so the label normally outweighs the size and "no
// watermark" outweighs "hd". A missing width or height gives a pixel count of 0.
qint64 scoreOf(const GalleryDlItem& item) {
    const QString label = item.label.value_or(QString()).toLower();
    // The cast comes before the product, so the multiplication runs in 64 bits.
    qint64 score = qint64(item.width.value_or(0)) * item.height.value_or(0);
    if (label.contains(QStringLiteral("no watermark")))
        score += 1'000'000'000;
    if (label.contains(QStringLiteral("hd")))
        score += 500'000'000;
    return score;
}

} // namespace

std::optional<GalleryDlItem> firstTikTokVariant(const QList<GalleryDlItem>& items, TikTokMediaSelector selector,
                                                std::optional<int> photoIndex) {
    for (const GalleryDlItem& item : items) {
        if (item.tiktokVariant && item.tiktokVariant->selector == selector &&
            (!photoIndex || item.tiktokVariant->photoIndex == photoIndex))
            return item;
    }
    return std::nullopt;
}

std::optional<TikTokItemSelector> TikTokItemSelector::parse(const std::optional<QString>& range) {
    if (!range)
        return std::nullopt;
    static const QHash<QString, QString> fixed{{QStringLiteral("tiktok:video"), QStringLiteral("video")},
                                               {QStringLiteral("tiktok:video:hd"), QStringLiteral("video_hd")},
                                               {QStringLiteral("tiktok:video:sd"), QStringLiteral("video_sd")},
                                               {QStringLiteral("tiktok:video:watermark"),
                                                QStringLiteral("video_watermark")},
                                               {QStringLiteral("tiktok:audio"), QStringLiteral("audio")}};
    if (const auto found = fixed.constFind(*range); found != fixed.constEnd())
        return TikTokItemSelector{*found, std::nullopt};
    // Accepts photo numbers 1 to 99 without a leading zero: "tiktok:photo:12" gives 12, while 0,
    // 07 and 100 give none. The \z end also refuses a trailing newline, which $ would let through.
    static const QRegularExpression photo(QStringLiteral("^tiktok:photo:([1-9][0-9]?)\\z"));
    const auto match = photo.match(*range);
    if (!match.hasMatch())
        return std::nullopt;
    return TikTokItemSelector{QStringLiteral("photo"), match.captured(1).toInt()};
}

std::optional<GalleryDlItem> selectPreferredTikTokVideo(const QList<GalleryDlItem>& items) {
    std::optional<GalleryDlItem> best;
    for (const GalleryDlItem& item : items) {
        if (!item.isVideo())
            continue;
        if (!best) {
            best = item;
            continue;
        }
        const qint64 score = scoreOf(item);
        const qint64 bestScore = scoreOf(*best);
        // The comparisons are strict, so the earlier item stays when score and file size are both
        // equal. A missing size counts as 0.
        if (score > bestScore || (score == bestScore && item.filesize.value_or(0) > best->filesize.value_or(0)))
            best = item;
    }
    return best;
}

// Maps the selector's kind to a search. The three fixed video qualities have no fallback and give
// none when their variant is absent, while audio and photo go on to look at plain items.
std::optional<GalleryDlItem> selectTikTokItem(const GalleryDlInfo& info, const TikTokItemSelector& selector) {
    const QString& kind = selector.kind;
    if (kind == QStringLiteral("video"))
        return selectPreferredTikTokVideo(info.items);
    if (kind == QStringLiteral("video_hd"))
        return firstTikTokVariant(info.items, TikTokMediaSelector::hdVideoNoWatermark);
    if (kind == QStringLiteral("video_sd"))
        return firstTikTokVariant(info.items, TikTokMediaSelector::sdVideoNoWatermark);
    if (kind == QStringLiteral("video_watermark"))
        return firstTikTokVariant(info.items, TikTokMediaSelector::videoWithWatermark);
    if (kind == QStringLiteral("audio")) {
        if (auto item = firstTikTokVariant(info.items, TikTokMediaSelector::originalAudio))
            return item;
        static const QStringList audio{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"),
                                       QStringLiteral("opus"), QStringLiteral("ogg"), QStringLiteral("wav"),
                                       QStringLiteral("flac")};
        // Without a tagged original sound, the first item with an audio extension serves.
        for (const GalleryDlItem& item : info.items) {
            if (audio.contains(item.extension.toLower()))
                return item;
        }
        return std::nullopt;
    }
    if (kind == QStringLiteral("photo") && selector.photoIndex) {
        if (auto item = firstTikTokVariant(info.items, TikTokMediaSelector::photo, selector.photoIndex))
            return item;
        // Without a tagged photo, the images are counted from 1 in list order and other items are
        // passed over: for video, image, image, photo 2 is the third item.
        int images = 0;
        for (const GalleryDlItem& item : info.items) {
            if (item.isImage() && ++images == *selector.photoIndex)
                return item;
        }
    }
    return std::nullopt;
}

std::optional<GalleryDlItem> galleryItemAt(const GalleryDlInfo& info, int index) {
    for (const GalleryDlItem& item : info.items) {
        // Compares the index stored in the item, not its position in the list.
        if (item.index == index)
            return item;
    }
    return std::nullopt;
}

bool isTikTokUrl(const QString& url) {
    const QUrl parsed(url);
    return parsed.isValid() && hostMatchesDomain(parsed.host().toLower(), QLatin1StringView("tiktok.com"));
}

GalleryResolvedInfos::GalleryResolvedInfos(std::shared_ptr<Clock> clock)
    : m_clock(std::move(clock)) {}

// Builds the cache key from the page URL and the proxy. The host is lowercased and the fragment
// dropped, while the case of the path is kept. Text that does not parse to a URL with a host is
// used trimmed as it is. A missing proxy and a blank one give the same key.
QString GalleryResolvedInfos::keyFor(const QString& url, const std::optional<QString>& proxyUrl) {
    QString text = url.trimmed();
    QUrl parsed(text);
    if (parsed.isValid() && !parsed.host().isEmpty()) {
        parsed.setHost(parsed.host().toLower());
        text = parsed.toString(QUrl::RemoveFragment);
    }
    // The null character keeps the two parts apart, so the end of a URL cannot be taken for the
    // start of a proxy.
    return text + QChar(0) + proxyUrl.value_or(QString()).trimmed();
}

void GalleryResolvedInfos::remember(const QString& url, const GalleryDlInfo& info,
                                    const std::optional<QString>& proxyUrl) {
    // Both keys share this one object. prune and fresh compare the pointers to find an entry's
    // other key, so separate copies would break the removal of aliases.
    const auto entry = std::make_shared<const Entry>(Entry{info, m_clock->now()});
    m_entries.insert(keyFor(url, proxyUrl), entry);
    m_entries.insert(keyFor(info.url, proxyUrl), entry);
    prune();
}

void GalleryResolvedInfos::prune() {
    const Instant now = m_clock->now();
    m_entries.removeIf([now](const auto& pair) { return now - pair.value()->resolvedAt > kLifetime; });
    while (m_entries.size() > kMaxKeys) {
        // Holds its own reference, because the entry must stay alive while removeIf below erases
        // the keys that point to it. Each pass removes at least one key, so the loop ends.
        std::shared_ptr<const Entry> oldest = m_entries.cbegin().value();
        for (const auto& entry : std::as_const(m_entries)) {
            if (entry->resolvedAt < oldest->resolvedAt)
                oldest = entry;
        }
        m_entries.removeIf([&oldest](const auto& pair) { return pair.value() == oldest; });
    }
}

std::shared_ptr<const GalleryResolvedInfos::Entry> GalleryResolvedInfos::fresh(const QString& url,
                                                                               const std::optional<QString>& proxyUrl) {
    const auto found = m_entries.constFind(keyFor(url, proxyUrl));
    if (found == m_entries.constEnd())
        return nullptr;
    const std::shared_ptr<const Entry> entry = *found;
    // An age of exactly 900 seconds still counts as fresh, as in prune. Reading does not renew
    // resolvedAt, so frequent use does not lengthen an entry's life.
    if (m_clock->now() - entry->resolvedAt <= kLifetime)
        return entry;
    m_entries.removeIf([&entry](const auto& pair) { return pair.value() == entry; });
    return nullptr;
}

std::optional<GalleryDlItem> GalleryResolvedInfos::item(const QString& url, int index,
                                                        const std::optional<QString>& proxyUrl) {
    const auto entry = fresh(url, proxyUrl);
    return entry ? galleryItemAt(entry->info, index) : std::nullopt;
}

std::optional<GalleryDlItem> GalleryResolvedInfos::tiktokItem(const QString& url, const TikTokItemSelector& selector,
                                                              const std::optional<QString>& proxyUrl) {
    const auto entry = fresh(url, proxyUrl);
    return entry ? selectTikTokItem(entry->info, selector) : std::nullopt;
}

std::optional<QList<GalleryDlItem>> GalleryResolvedInfos::items(const QString& url,
                                                                const std::optional<QString>& proxyUrl) {
    const auto entry = fresh(url, proxyUrl);
    // A list above the limit is refused whole and not cut: 96 items are returned, 97 give none.
    if (!entry || entry->info.items.isEmpty() || entry->info.items.size() > kMaxBatchItems)
        return std::nullopt;
    return entry->info.items;
}

void GalleryResolvedInfos::forget(const QString& url, const std::optional<QString>& proxyUrl) {
    m_entries.remove(keyFor(url, proxyUrl));
}

} // namespace korvel
