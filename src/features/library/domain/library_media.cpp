/*
 * Derives what the explorer shows for a library file and builds the queries behind its views.
 * Titles prefer the linked download and fall back to the file name, while the image and audio
 * tests look at the name's extension alone. Each view starts from one common page query and sets
 * at most one scope on it, so the scopes do not mix.
 */
#include "features/library/domain/library_media.h"

#include <QStringList>

namespace korvel {

namespace {
// Entries need their dot and lower case, because they are compared with what fileExtension
// returns.
const QStringList kImageExtensions{QStringLiteral(".bmp"), QStringLiteral(".gif"), QStringLiteral(".jpeg"),
                                   QStringLiteral(".jpg"), QStringLiteral(".png"), QStringLiteral(".webp")};
const QStringList kAudioExtensions{QStringLiteral(".aac"),  QStringLiteral(".flac"), QStringLiteral(".m4a"),
                                   QStringLiteral(".mp3"),  QStringLiteral(".ogg"),  QStringLiteral(".opus"),
                                   QStringLiteral(".wav"),  QStringLiteral(".wma")};
} // namespace

QString LibraryMediaItem::displayTitle() const
{
    if (download) {
        // A missing title and one made of blanks are treated alike, so both fall through to the
        // file name.
        const QString title = download->title.value_or(QString()).trimmed();
        if (!title.isEmpty())
            return title;
    }
    // Cuts at the last dot only: "song.live.mp3" becomes "song.live".
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? filename : filename.left(dot);
}

QString LibraryMediaItem::fileExtension() const
{
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    // Keeps the dot and lowers the case, so "Photo.JPG" gives ".jpg" and counts as an image.
    return dot < 0 ? QString() : filename.mid(dot).toLower();
}

bool LibraryMediaItem::isImage() const { return kImageExtensions.contains(fileExtension()); }

bool LibraryMediaItem::isAudio() const { return kAudioExtensions.contains(fileExtension()); }

std::optional<QString> LibraryMediaItem::formattedDuration() const
{
    return download ? std::optional(download->formattedDuration()) : std::nullopt;
}

std::optional<QString> LibraryMediaItem::thumbnail() const
{
    // None can mean that there is no download or that the download has no thumbnail to offer.
    return download ? download->preferredThumbnail() : std::nullopt;
}

std::optional<QString> LibraryMediaMetadata::resolution() const
{
    // Tests whether the values are present, not whether they are above zero.
    if (!width || !height)
        return std::nullopt;
    return QStringLiteral("%1 x %2").arg(*width).arg(*height);
}

namespace {
// Leaves the collection, recent and unsorted fields at their defaults for the views to set. The
// limit is filled in here, which is what makes the offset count; the offset is in items, so the
// third page starts at 400.
LibraryMediaQuery page(LibraryMediaFilter filter, int offset, QString search, LibrarySort sort)
{
    LibraryMediaQuery query;
    query.limit = LibraryMediaViews::kPageSize;
    query.filter = filter;
    query.offset = offset;
    query.search = std::move(search);
    query.sort = sort;
    return query;
}
} // namespace

LibraryMediaQuery LibraryMediaViews::unsorted(LibraryMediaFilter filter, int offset, QString search, LibrarySort sort)
{
    LibraryMediaQuery query = page(filter, offset, std::move(search), sort);
    query.unsorted = true;
    return query;
}

LibraryMediaQuery LibraryMediaViews::recent(LibraryMediaFilter filter, int offset, QString search, LibrarySort sort)
{
    LibraryMediaQuery query = page(filter, offset, std::move(search), sort);
    query.recent = true;
    return query;
}

LibraryMediaQuery LibraryMediaViews::allFiles(LibraryMediaFilter filter, int offset, QString search, LibrarySort sort)
{
    // With no scope set, only the filter and search narrow the list.
    return page(filter, offset, std::move(search), sort);
}

LibraryMediaQuery LibraryMediaViews::collectionItems(QString collectionId, LibraryMediaFilter filter, int offset,
                                                     LibrarySort sort)
{
    // The empty search is passed on purpose, as this view takes no search text.
    LibraryMediaQuery query = page(filter, offset, QString(), sort);
    query.collectionId = std::move(collectionId);
    return query;
}

LibraryMediaQuery LibraryMediaViews::collectionTreeItems(QStringList collectionIds, LibraryMediaFilter filter,
                                                         int offset, QString search, LibrarySort sort)
{
    LibraryMediaQuery query = page(filter, offset, std::move(search), sort);
    // The assignment sets the optional even for an empty list, so an empty subtree does not turn
    // into an unscoped query.
    query.collectionIds = std::move(collectionIds);
    return query;
}

} // namespace korvel
