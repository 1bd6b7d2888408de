/*
 * Holds a fixed list of FAQ entries and answers lookups, counts and searches on it. An entry
 * carries only a key and a category; its question and answer are fetched from the localizations at
 * each call, with the brand's name filled in. The list is built on first use and shared from then
 * on, so the functions that return entries hand out copies of its elements.
 */
#include "features/support/domain/support_faq.h"

#include "core/config/brand_config.h"
#include "core/l10n/app_localizations.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace korvel {

namespace {

using C = FaqCategory;

// The entries keep the bare key pointers. These point to string literals, which outlive the local
// table; keys built at run time would dangle here.
QList<FaqEntry> makeEntries()
{
    // Vectors, not nested initializer lists: an inner list's array would end
    // with the statement that makes the table.
    const std::vector<std::pair<C, std::vector<const char*>>> table = {
        {C::gettingStarted, {"howToDownload", "supportedSites", "whereFilesGo", "defaultDownloadBehaviour", "whereIsHistory"}},
        {C::downloadProblems,
         {"failsImmediately", "everythingFails", "slowDownload", "stuckAtZero", "formatUnavailable", "signInBot",
          "ageRestricted", "geoBlocked", "cookieDbLocked", "macPythonCertificates", "completedButMissing",
          "audioOnlyOffered", "privateVideo", "liveStream"}},
        {C::qualityFormats,
         {"get4k", "bestQualityMissing", "bestAvailable", "mp4VsMkv", "audioVideoOutOfSync", "audioOnly", "audioLanguage"}},
        {C::subtitles, {"subsWithVideo", "subsOnly", "autoSubs", "subsNotAppearing"}},
        {C::playlists, {"wholePlaylist", "wholeChannel", "manyLinks", "skipAlreadyDownloaded", "partialPlaylist"}},
        {C::browser, {"browserPurpose", "browserFoundNothing", "browserLogin", "browserData", "drmSites"}},
        {C::files, {"openFolder", "diskFull", "orphanedFiles", "fileNaming", "deleteRemovesFile"}},
        {C::studio, {"studioWhatIsIt", "convertFile", "compressVideo", "extractAudioExisting", "studioNeedsFfmpeg"}},
        {C::network, {"limitBandwidth", "useProxy", "networkDrops"}},
        {C::appPrivacy,
         {"dataSent", "updateEngine", "whatIsDeno", "updateApp", "resetSettings", "moveToAnotherPc", "antivirus", "legality"}},
    };
    QList<FaqEntry> entries;
    // Flattens the table in its written order, so moving a row or a key also moves it in every
    // list the screens get.
    for (const auto& [category, keys] : table)
        for (const char* key : keys)
            entries.append(FaqEntry{key, category});
    return entries;
}

} // namespace

QString toString(FaqCategory category)
{
    // Indexed by the enum's value, so the names must stand in the enum's order. They also end the
    // "faq.cat." text keys, so a renamed one needs its localized label renamed too.
    static const char* const names[kFaqCategoryCount] = {"gettingStarted", "downloadProblems", "qualityFormats", "subtitles",
                                                         "playlists", "browser", "files", "studio", "network", "appPrivacy"};
    return QString::fromLatin1(names[int(category)]);
}

QString faqBrand(QString text)
{
    return text.replace(QStringLiteral("{app}"), BrandConfig::current().displayName());
}

// The key "get4k" reads "faq.q.get4k" here and "faq.a.get4k" for the answer; a new entry needs
// both texts.
QString FaqEntry::question() const { return faqBrand(AppLocalizations::tr(QStringLiteral("faq.q.") + QLatin1String(key))); }
QString FaqEntry::answer() const { return faqBrand(AppLocalizations::tr(QStringLiteral("faq.a.") + QLatin1String(key))); }
QString FaqEntry::haystack() const { return (question() + QLatin1Char(' ') + answer()).toLower(); }

const QList<FaqEntry>& faqEntries()
{
    // Built once, by the first caller; the reference stays valid until the program ends.
    static const QList<FaqEntry> entries = makeEntries();
    return entries;
}

int faqCategoryCount(FaqCategory category)
{
    const auto& entries = faqEntries();
    return int(std::count_if(entries.begin(), entries.end(), [category](const FaqEntry& e) { return e.category == category; }));
}

QString faqCategoryLabel(FaqCategory category) { return AppLocalizations::tr(QStringLiteral("faq.cat.") + toString(category)); }
QString faqAllLabel() { return AppLocalizations::tr(QStringLiteral("faq.all")); }

std::optional<FaqEntry> faqEntry(const QString& key)
{
    // The comparison is exact, case included; an unknown key gives none.
    for (const FaqEntry& entry : faqEntries())
        if (QLatin1String(entry.key) == key)
            return entry;
    return std::nullopt;
}

QList<FaqEntry> visibleFaqEntries(const QString& query, std::optional<FaqCategory> category)
{
    const QString term = query.trimmed().toLower();
    QList<FaqEntry> visible;
    for (const FaqEntry& entry : faqEntries()) {
        // A term beats the category: " MP4 " becomes "mp4" and is sought in all entries, whatever
        // chip is chosen. A blank query with subtitles gives its four entries, and without a
        // category the whole list.
        const bool shown = !term.isEmpty() ? entry.haystack().contains(term) : !category || entry.category == *category;
        if (shown)
            visible.append(entry);
    }
    return visible;
}

} // namespace korvel
