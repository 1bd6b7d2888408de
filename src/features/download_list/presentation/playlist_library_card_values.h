/*
 * Carries everything a library card shows as one plain value, which `PlaylistLibraryModel` fills
 * for each row and QML reads through its `card` role.
 */
#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// A card of the playlist library as it draws: its group, the two-layer cover,
// the counts and the status line.
class PlaylistLibraryCardValues {
    Q_GADGET
    QML_VALUE_TYPE(playlistLibraryCardValues)
    QML_UNCREATABLE("Made by the playlist library")
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString title MEMBER title)
    // "batch", "source" or "user".
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString metaLine MEMBER metaLine)
    Q_PROPERTY(QString statusLabel MEMBER statusLabel)
    Q_PROPERTY(bool statusIsError MEMBER statusIsError)
    Q_PROPERTY(int itemCount MEMBER itemCount)
    Q_PROPERTY(bool playable MEMBER playable)
    Q_PROPERTY(QString coverIcon MEMBER coverIcon)
    Q_PROPERTY(QString frontThumbnail MEMBER frontThumbnail)
    Q_PROPERTY(QString frontFallback MEMBER frontFallback)
    Q_PROPERTY(QString backThumbnail MEMBER backThumbnail)
    Q_PROPERTY(QString backFallback MEMBER backFallback)
    Q_PROPERTY(QString accessibilityLabel MEMBER accessibilityLabel)
public:
    QString key;
    QString title;
    QString kind;
    // The translated kind, followed by the group's updated label when it has one.
    QString metaLine;
    QString statusLabel;
    bool statusIsError = false;
    int itemCount = 0;
    bool playable = false;
    QString coverIcon;
    // The front cover comes from the first download with a preferred thumbnail, the back one from
    // the second. Each fallback holds the same download's `thumbnail` value; a layer without a
    // download stays empty.
    QString frontThumbnail;
    QString frontFallback;
    QString backThumbnail;
    QString backFallback;
    QString accessibilityLabel;
    // Compares every member, so a new field takes part by itself.
    bool operator==(const PlaylistLibraryCardValues&) const = default;
};

} // namespace korvel
