#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// What the playlist sheet shows, piece by piece, as typed values its view
// reads; every text is ready to show and empty where nothing is shown.

// The link's own video above the table.
class PlaylistSheetHero {
    Q_GADGET
    QML_VALUE_TYPE(playlistSheetHero)
    QML_UNCREATABLE("Made by the playlist sheet")
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString channel MEMBER channel)
    Q_PROPERTY(QString views MEMBER views)
public:
    QString id;
    QString title;
    QString channel;
    QString views;
    bool operator==(const PlaylistSheetHero&) const = default;
};

// One thumbnail of the stack beside the hero.
class PlaylistSheetLayer {
    Q_GADGET
    QML_VALUE_TYPE(playlistSheetLayer)
    QML_UNCREATABLE("Made by the playlist sheet")
    Q_PROPERTY(QString thumbnail MEMBER thumbnail)
    Q_PROPERTY(QString duration MEMBER duration)
public:
    QString thumbnail;
    QString duration;
    bool operator==(const PlaylistSheetLayer&) const = default;
};

// The playlist's cover, names and the count line over the table.
class PlaylistSheetHeader {
    Q_GADGET
    QML_VALUE_TYPE(playlistSheetHeader)
    QML_UNCREATABLE("Made by the playlist sheet")
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString uploader MEMBER uploader)
    Q_PROPERTY(QString cover MEMBER cover)
    Q_PROPERTY(QString fallbackThumbnail MEMBER fallbackThumbnail)
    Q_PROPERTY(QString summary MEMBER summary)
public:
    QString title;
    QString uploader;
    QString cover;
    QString fallbackThumbnail;
    QString summary;
    bool operator==(const PlaylistSheetHeader&) const = default;
};

// One video of the table, or the pinned current video above it.
class PlaylistSheetRow {
    Q_GADGET
    QML_VALUE_TYPE(playlistSheetRow)
    QML_UNCREATABLE("Made by the playlist sheet")
    // False for the pinned row when no current video is pinned.
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QString id MEMBER id)
    // 1-based place in the playlist; 0 for the pinned row.
    Q_PROPERTY(int position MEMBER position)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString channel MEMBER channel)
    Q_PROPERTY(QString thumbnail MEMBER thumbnail)
    Q_PROPERTY(bool selected MEMBER selected)
    Q_PROPERTY(bool selectable MEMBER selectable)
    Q_PROPERTY(bool current MEMBER current)
    // Why the video cannot be picked; empty when it can.
    Q_PROPERTY(QString reason MEMBER reason)
    Q_PROPERTY(QString preset MEMBER preset)
    // The pinned row's line under its title.
    Q_PROPERTY(QString secondLine MEMBER secondLine)
public:
    bool shown = false;
    QString id;
    int position = 0;
    QString title;
    QString channel;
    QString thumbnail;
    bool selected = false;
    bool selectable = false;
    bool current = false;
    QString reason;
    QString preset;
    QString secondLine;
    bool operator==(const PlaylistSheetRow&) const = default;
};

// The page bar under the table.
class PlaylistSheetPagination {
    Q_GADGET
    QML_VALUE_TYPE(playlistSheetPagination)
    QML_UNCREATABLE("Made by the playlist sheet")
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool previousEnabled MEMBER previousEnabled)
    Q_PROPERTY(bool nextEnabled MEMBER nextEnabled)
    Q_PROPERTY(bool busy MEMBER busy)
    Q_PROPERTY(bool showsError MEMBER showsError)
public:
    QString label;
    bool previousEnabled = false;
    bool nextEnabled = false;
    bool busy = false;
    bool showsError = false;
    bool operator==(const PlaylistSheetPagination&) const = default;
};

// A mix's "Show more" button.
class PlaylistSheetLoadMore {
    Q_GADGET
    QML_VALUE_TYPE(playlistSheetLoadMore)
    QML_UNCREATABLE("Made by the playlist sheet")
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool enabled MEMBER enabled)
public:
    bool shown = false;
    QString label;
    bool enabled = false;
    bool operator==(const PlaylistSheetLoadMore&) const = default;
};

// The two download buttons at the foot of the sheet.
class PlaylistSheetDownloadBar {
    Q_GADGET
    QML_VALUE_TYPE(playlistSheetDownloadBar)
    QML_UNCREATABLE("Made by the playlist sheet")
    Q_PROPERTY(bool allShown MEMBER allShown)
    Q_PROPERTY(QString allLabel MEMBER allLabel)
    Q_PROPERTY(bool allEnabled MEMBER allEnabled)
    Q_PROPERTY(QString selectedLabel MEMBER selectedLabel)
    Q_PROPERTY(bool selectedEnabled MEMBER selectedEnabled)
    Q_PROPERTY(bool selectedBusy MEMBER selectedBusy)
public:
    bool allShown = false;
    QString allLabel;
    bool allEnabled = false;
    QString selectedLabel;
    bool selectedEnabled = false;
    bool selectedBusy = false;
    bool operator==(const PlaylistSheetDownloadBar&) const = default;
};

} // namespace korvel
