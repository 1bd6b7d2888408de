/*
 * Turns browse results, entries, selections and failures into the labels, keys and small decisions
 * the picker shows. The functions keep nothing between calls: each answer follows from the
 * arguments, with wording looked up through the text object passed in. Live status is normalised
 * in one place, so the row labels, the stream status and the primary button agree on what counts
 * as upcoming. A caught failure is first reduced to its kind, and the message is then chosen from
 * that kind. Merging the root and child selections is the one step that builds data rather than
 * display values.
 */
#include "features/source_browse/presentation/picker/source_picker_rules.h"

#include "features/source_browse/domain/source_browse_exception.h"

#include <QHash>
#include <QUrl>
#include <algorithm>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// An absent status becomes an empty string, which matches none of the statuses compared below.
// Case and outer spaces don't matter: " Is_Live " compares as "is_live".
QString pickerTrimmedLower(const std::optional<QString>& text)
{
    return text ? text->trimmed().toLower() : QString();
}

const QString kPickerDot = u"  \u00b7  "_s;

} // namespace

bool SourcePickerRules::isUpcoming(const std::optional<QString>& liveStatus)
{
    return pickerTrimmedLower(liveStatus) == u"is_upcoming"_s;
}

// Goes by the kind alone; the entry's availability isn't consulted here.
bool SourcePickerRules::isOpenable(const SourceBrowseEntry& entry)
{
    return entry.kind == SourceEntryKind::collection || entry.kind == SourceEntryKind::publisher;
}

// Platform and kind are part of the key, so the same id on two platforms, or as both a collection
// and a publisher, gives separate keys. The parts and their order must stay stable for keys built
// at different times to match.
QString SourcePickerRules::childKey(const SourceBrowseEntry& entry)
{
    return name(entry.platform) + u':' + toString(entry.kind) + u':' + entry.canonicalId;
}

// Merges by key: an entry keeps the place where its key first appeared but takes the value seen
// last. A root of A, B and a child holding a newer B and C give A, newer B, C.
SourceExplicitSelection
SourcePickerRules::combinedSelection(const SourceExplicitSelection& root,
                                     const QList<QPair<QString, SourceExplicitSelection>>& children)
{
    QList<SourceSelectedEntry> ordered;
    // Maps each key to its index in the ordered list. The indexes stay valid because entries are
    // only replaced in place or appended, never removed or moved.
    QHash<SourceSelectionKey, qsizetype> places;
    const auto add = [&ordered, &places](const SourceSelectedEntry& entry) {
        const auto place = places.constFind(entry.key);
        if (place != places.cend()) {
            ordered[*place] = entry;
            return;
        }
        // The size before the append is the index the new entry is about to get; recording it
        // after the append would point one past it.
        places.insert(entry.key, ordered.size());
        ordered.append(entry);
    };
    // The root goes first so that a child's copy of an entry replaces the root's. Among children,
    // the later one in the list wins.
    for (const SourceSelectedEntry& entry : root.entries())
        add(entry);
    for (const auto& child : children)
        for (const SourceSelectedEntry& entry : child.second.entries())
            add(entry);
    return SourceExplicitSelection(ordered);
}

QString SourcePickerRules::platformName(VideoPlatform platform, const SourcePickerText& text)
{
    // The name is placed inside a sentence, so an unknown platform gets a generic phrase instead.
    if (platform == VideoPlatform::unknown)
        return text.text(u"sourcePicker.thisPlatform"_s);
    return VideoPlatformX::properName(name(platform));
}

QString SourcePickerRules::browseFailureMessage(SourceBrowseFailureKind kind, VideoPlatform platform, bool channel,
                                                const SourcePickerText& text)
{
    const QVariantMap arguments{{u"platform"_s, platformName(platform, text)}};
    // Tested before the channel case, so a channel that needs a sign-in asks for one rather than
    // reading as unavailable.
    if (kind == SourceBrowseFailureKind::authenticationRequired)
        return text.text(u"sourcePicker.signInToLoad"_s, arguments);
    return channel ? text.text(u"sourcePicker.channelUnavailable"_s)
                   : text.text(u"sourcePicker.sourceUnavailable"_s, arguments);
}

std::optional<SourceBrowseFailureKind> SourcePickerRules::browseFailureKind(const std::exception_ptr& error)
{
    // Rethrowing a null exception pointer is undefined, so no error has to be answered before the
    // try block.
    if (!error)
        return std::nullopt;
    try {
        // An exception pointer doesn't reveal its type; rethrowing it and catching by type is how
        // the kind is read. Other exceptions are swallowed here and give no kind.
        std::rethrow_exception(error);
    } catch (const SourceBrowseException& failure) {
        return failure.kind();
    } catch (...) {
    }
    return std::nullopt;
}

bool SourcePickerRules::isAuthenticationRequired(const std::exception_ptr& error)
{
    // An empty optional is unequal to any kind, so no error and an error of another type both
    // answer false.
    return browseFailureKind(error) == SourceBrowseFailureKind::authenticationRequired;
}

// The checks run by precedence: a child source first, then the channel or author surface, and the
// result kind only for what remains. Without a result kind the comparisons all fail, leaving the
// search title for a download and the general source title for a draft.
QString SourcePickerRules::titleKey(SourcePickerSurface surface, SourcePickerMode mode, bool child,
                                    std::optional<SourceKind> resultKind)
{
    const bool draft = mode == SourcePickerMode::batchDraft;
    if (child)
        return u"sourcePicker.titleSelectMedia"_s;
    if (surface == SourcePickerSurface::channel)
        return draft ? u"sourcePicker.titleSelectFromChannel"_s : u"sourcePicker.titleDownloadFromChannel"_s;
    if (surface == SourcePickerSurface::author)
        return draft ? u"sourcePicker.titleSelectFromAuthor"_s : u"sourcePicker.titleDownloadFromAuthor"_s;
    if (!draft)
        return resultKind == SourceKind::fixedCollection ? u"sourcePicker.titleDownloadPlaylistVideos"_s
                                                         : u"sourcePicker.titleDownloadSearchResults"_s;
    if (resultKind == SourceKind::fixedCollection)
        return u"sourcePicker.titleSelectPlaylistVideos"_s;
    if (resultKind == SourceKind::search)
        return u"sourcePicker.titleSelectSearchResults"_s;
    if (resultKind == SourceKind::author)
        return u"sourcePicker.titleSelectAuthorMedia"_s;
    return u"sourcePicker.titleSelectSourceMedia"_s;
}

QString SourcePickerRules::primaryLabel(const SourceExplicitSelection& selection, SourcePickerMode mode,
                                        const SourcePickerText& text)
{
    const QList<SourceSelectedEntry>& entries = selection.entries();
    const QVariantMap count{{u"count"_s, entries.size()}};
    if (mode == SourcePickerMode::batchDraft)
        return text.text(u"sourcePicker.addToBatch"_s, count);
    // all_of is true for an empty range, so without the emptiness check an empty selection would
    // offer to download when live. One entry that isn't upcoming is enough for the ordinary label:
    // three upcoming and one finished give the selected count of 4.
    const bool allUpcoming =
        !entries.isEmpty() && std::all_of(entries.cbegin(), entries.cend(), [](const SourceSelectedEntry& entry) {
            return isUpcoming(entry.liveStatus);
        });
    return text.text(allUpcoming ? u"sourcePicker.downloadWhenLiveCount"_s : u"sourcePicker.downloadSelectedCount"_s,
                     count);
}

QString SourcePickerRules::kindLine(const SourceBrowseResult& result, bool searchWithoutInitialResult,
                                    const SourcePickerText& text)
{
    // A fixed collection is let through to the switch, so it is named as a playlist or collection
    // even on a search opened without a result.
    if (searchWithoutInitialResult && result.kind != SourceKind::fixedCollection)
        return text.text(u"sourcePicker.youtubeSearch"_s);
    switch (result.kind) {
    case SourceKind::fixedCollection:
        return text.text(result.platform == VideoPlatform::youtube ? u"sourcePicker.kindYoutubePlaylist"_s
                                                                   : u"sourcePicker.kindMediaCollection"_s);
    case SourceKind::channel: return text.text(u"sourcePicker.kindYoutubeChannel"_s);
    case SourceKind::author: return text.text(u"sourcePicker.kindAuthor"_s);
    default: return text.text(u"sourcePicker.kindSourceResults"_s);
    }
}

QString SourcePickerRules::moreLine(const SourcePage& page, const SourcePickerText& text)
{
    // Only an explicit false reads as the end of the results.
    return text.text(page.hasMore == false ? u"sourcePicker.endOfResults"_s : u"sourcePicker.moreAvailable"_s);
}

QString SourcePickerRules::loadedLabel(bool authorRoot, SourceInputScope scope, int count,
                                       const SourcePickerText& text)
{
    // Videos is the fallback for scopes not named below. An author root is tested first, so it
    // counts posts whatever the scope.
    QString key = u"sourcePicker.loadedVideos"_s;
    if (authorRoot)
        key = u"sourcePicker.loadedPosts"_s;
    else if (scope == SourceInputScope::shorts)
        key = u"sourcePicker.loadedShorts"_s;
    else if (scope == SourceInputScope::streams)
        key = u"sourcePicker.loadedStreams"_s;
    else if (scope == SourceInputScope::playlists)
        key = u"sourcePicker.loadedPlaylists"_s;
    return text.count(key, count);
}

QString SourcePickerRules::dotted(const QString& first, const QString& second)
{
    return first + kPickerDot + second;
}

// Returns the first path segment that starts with @, sign included: the path /@name/videos gives
// @name. A lone @ is passed over, and a missing address or one without a handle gives an empty
// string.
QString SourcePickerRules::handleOf(const std::optional<QString>& canonicalUrl)
{
    if (!canonicalUrl)
        return {};
    const QStringList segments = QUrl(*canonicalUrl).path().split(u'/', Qt::SkipEmptyParts);
    for (const QString& segment : segments)
        if (segment.startsWith(u'@') && segment.size() > 1)
            return segment;
    return {};
}

QString SourcePickerRules::presetSummary(const FormatPresetExtended& preset, const SourcePickerText& text)
{
    const QString kind = text.text(preset.audioOnly ? u"navigation.audio"_s : u"navigation.video"_s);
    const QString container = preset.containerFormat.compare(u"auto"_s, Qt::CaseInsensitive) == 0
                                  ? text.text(u"home.preset.formatAuto"_s)
                                  : preset.containerFormat.toUpper();
    // Zero or a negative limit means no cap and reads as best quality; 1080 reads as 1080p.
    const QString quality = preset.maxResolution > 0 ? QString::number(preset.maxResolution) + u'p'
                                                     : text.text(u"sourcePicker.presetBestQuality"_s);
    return dotted(dotted(kind, container), quality);
}

QString SourcePickerRules::entryTypeLabel(const SourceBrowseEntry& entry, const SourcePickerText& text)
{
    switch (entry.kind) {
    case SourceEntryKind::media:
        return entry.publisher ? entry.publisher->name : text.text(u"navigation.video"_s);
    case SourceEntryKind::collection: return text.text(u"playlist.coverLabel"_s);
    case SourceEntryKind::publisher: return text.text(u"youtubeSearch.channel"_s);
    case SourceEntryKind::unavailable: return text.text(u"sourcePicker.unavailable"_s);
    }
    // Reached only by a value that none of the cases names.
    return {};
}

QString SourcePickerRules::publishedLabel(const SourceBrowseEntry& entry, const SourcePickerText& text)
{
    if (entry.kind != SourceEntryKind::media)
        return {};
    // Comes before the date, so an upcoming entry reads as scheduled even when it carries an
    // upload date.
    if (isUpcoming(entry.liveStatus))
        return text.text(u"sourcePicker.scheduled"_s);
    return entry.uploadDate ? text.date(*entry.uploadDate) : u"\u2014"_s;
}

// The first value is a fixed name, not looked up as text; the second is the label to show. An
// absent or unrecognised status falls through to the archive case.
QPair<QString, QString> SourcePickerRules::streamStatus(const SourceBrowseEntry& entry, const SourcePickerText& text)
{
    const QString status = pickerTrimmedLower(entry.liveStatus);
    if (status == u"is_upcoming"_s) {
        const QString label = entry.releaseTimestamp
                                  ? text.text(u"sourcePicker.upcomingAt"_s, {{u"time"_s, text.localTime(*entry.releaseTimestamp)}})
                                  : text.text(u"sourcePicker.upcoming"_s);
        return {u"schedule"_s, label};
    }
    if (status == u"is_live"_s)
        return {u"fiber_manual_record"_s, text.text(u"sourcePicker.liveNow"_s)};
    if (status == u"post_live"_s)
        return {u"sync"_s, text.text(u"sourcePicker.archiveProcessing"_s)};
    // The release time is preferred and the upload date stands in for it; only when both are
    // missing does the label go without a time.
    const std::optional<QDateTime> when = entry.releaseTimestamp ? entry.releaseTimestamp : entry.uploadDate;
    return {u"inventory_2"_s, when ? text.text(u"sourcePicker.streamArchiveAt"_s, {{u"time"_s, text.localTime(*when)}})
                               : text.text(u"sourcePicker.streamArchive"_s)};
}

QString SourcePickerRules::secondLine(const SourceBrowseEntry& entry, const SourcePickerText& text)
{
    // Either field marks the row unavailable, and this outranks the upcoming and kind labels. The
    // entry's own reason is shown when it has one.
    if (entry.availability == SourceEntryAvailability::unavailable || entry.kind == SourceEntryKind::unavailable)
        return entry.unavailableReason ? *entry.unavailableReason : text.text(u"sourcePicker.unavailable"_s);
    if (isUpcoming(entry.liveStatus))
        return text.text(u"sourcePicker.upcoming"_s);
    if (entry.kind == SourceEntryKind::collection)
        return text.text(u"playlist.coverLabel"_s);
    if (entry.kind == SourceEntryKind::publisher)
        return text.text(u"youtubeSearch.channel"_s);
    return {};
}

QString SourcePickerRules::faviconUrl(const SourceBrowseResult& result)
{
    const QUrl address(result.canonicalUrl.value_or(result.sourceUrl));
    const QString scheme = address.scheme().toLower();
    // Other schemes and addresses without a host give an empty string, so no icon address is built
    // for them.
    if ((scheme != u"http"_s && scheme != u"https"_s) || address.host().isEmpty())
        return {};
    // Starting from an empty address leaves out the source's user info, path, query and fragment;
    // only scheme, host and port carry over.
    QUrl icon;
    icon.setScheme(scheme);
    icon.setHost(address.host());
    // QUrl reports -1 when no port is given, and setting -1 leaves it unset, so a port appears
    // only if the source named one.
    icon.setPort(address.port());
    icon.setPath(u"/favicon.ico"_s);
    return icon.toString();
}

} // namespace korvel
