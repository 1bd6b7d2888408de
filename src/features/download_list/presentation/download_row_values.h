/*
 * Carries one row's display state as a plain value that QML reads by property and cannot create
 * itself. The properties map straight to public members and have no notify signal, so a changed
 * row reaches the card when a new value is handed out, not through a single property.
 */
#pragma once

#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// What a download's row card shows, as one value: its texts, colours, lanes,
// thumbnail and stall line. The list model hands it out as the `row` role.
class DownloadRowValues {
    // A gadget has property access without being a QObject, which keeps the value copyable and
    // comparable.
    Q_GADGET
    QML_VALUE_TYPE(downloadRowValues)
    QML_UNCREATABLE("Made by the downloads list")
    Q_PROPERTY(QString identity MEMBER identity)
    Q_PROPERTY(double downloadId MEMBER downloadId)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString statusText MEMBER statusText)
    Q_PROPERTY(QColor statusColor MEMBER statusColor)
    Q_PROPERTY(QString statusIcon MEMBER statusIcon)
    Q_PROPERTY(bool statusRing MEMBER statusRing)
    Q_PROPERTY(bool showsStatusLaneNarrow MEMBER showsStatusLaneNarrow)
    // -1 while the progress is unknown.
    Q_PROPERTY(double progress MEMBER progress)
    Q_PROPERTY(bool showsProgress MEMBER showsProgress)
    Q_PROPERTY(QColor progressColor MEMBER progressColor)
    Q_PROPERTY(bool railVisible MEMBER railVisible)
    Q_PROPERTY(QColor rowBackground MEMBER rowBackground)
    Q_PROPERTY(QColor rowBorder MEMBER rowBorder)
    Q_PROPERTY(double rowOpacity MEMBER rowOpacity)
    Q_PROPERTY(int primaryAction MEMBER primaryAction)
    Q_PROPERTY(QString primaryLabel MEMBER primaryLabel)
    Q_PROPERTY(QString primaryIcon MEMBER primaryIcon)
    Q_PROPERTY(QColor primaryColor MEMBER primaryColor)
    Q_PROPERTY(bool showsOpenFolder MEMBER showsOpenFolder)
    Q_PROPERTY(QString metadataText MEMBER metadataText)
    Q_PROPERTY(bool showsCompletedCheck MEMBER showsCompletedCheck)
    Q_PROPERTY(QString diskFullTitle MEMBER diskFullTitle)
    Q_PROPERTY(bool fileMissing MEMBER fileMissing)
    Q_PROPERTY(QString thumbnail MEMBER thumbnail)
    Q_PROPERTY(QString thumbnailFallback MEMBER thumbnailFallback)
    Q_PROPERTY(bool thumbnailShimmer MEMBER thumbnailShimmer)
    Q_PROPERTY(QString fileIcon MEMBER fileIcon)
    Q_PROPERTY(QColor fileTypeColor MEMBER fileTypeColor)
    Q_PROPERTY(double thumbnailOpacity MEMBER thumbnailOpacity)
    Q_PROPERTY(QString platformBadge MEMBER platformBadge)
    Q_PROPERTY(QString duration MEMBER duration)
    Q_PROPERTY(bool canOpenFromThumbnail MEMBER canOpenFromThumbnail)
    Q_PROPERTY(QString openLabel MEMBER openLabel)
    Q_PROPERTY(QString accessibilityLabel MEMBER accessibilityLabel)
    // Empty unless the download stalls.
    Q_PROPERTY(QString stallText MEMBER stallText)
    Q_PROPERTY(bool stallOffersRestart MEMBER stallOffersRestart)
public:
    // A new member needs its own property line above to be visible in QML, while the comparison at
    // the end takes it in by itself.
    QString identity;
    // A double holds whole numbers exactly up to 9007199254740992 (2^53); an id of
    // 9007199254740993 would already turn into that same number.
    double downloadId = 0; // a number as QML holds it
    QString title;
    QString statusText;
    // A default QColor is invalid, which compares unequal to a black that was set on purpose.
    QColor statusColor;
    QString statusIcon;
    bool statusRing = false;
    bool showsStatusLaneNarrow = false;
    // Starts as unknown, because 0 would read as a known progress.
    double progress = -1;
    bool showsProgress = false;
    QColor progressColor;
    bool railVisible = false;
    QColor rowBackground;
    QColor rowBorder;
    // Opaque unless set otherwise; a zero default would make an unfilled row invisible.
    double rowOpacity = 1;
    int primaryAction = 0;
    QString primaryLabel;
    QString primaryIcon;
    QColor primaryColor;
    bool showsOpenFolder = false;
    QString metadataText;
    bool showsCompletedCheck = false;
    QString diskFullTitle;
    bool fileMissing = false;
    QString thumbnail;
    QString thumbnailFallback;
    bool thumbnailShimmer = false;
    QString fileIcon;
    QColor fileTypeColor;
    double thumbnailOpacity = 1;
    QString platformBadge;
    QString duration;
    bool canOpenFromThumbnail = false;
    QString openLabel;
    QString accessibilityLabel;
    QString stallText;
    bool stallOffersRestart = false;
    // Compares in declaration order, so rows of different identity part at the first member. The
    // doubles must match exactly: a progress of 0.5 and one of 0.5001 make two different values.
    bool operator==(const DownloadRowValues&) const = default;
};

} // namespace korvel
