#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <variant>

namespace korvel {

// What the cards of the downloads list show beyond a download's row values,
// one record per kind of card. The list model hands each out as a role of
// its own, and an empty record for a row of another kind.

// A download's tile in the grid: what it reads beside the row values.
class DownloadTileValues {
    Q_GADGET
    QML_VALUE_TYPE(downloadTileValues)
    QML_UNCREATABLE("Made by the downloads list")
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString metadata MEMBER metadata)
    // The status as displayed, by name ("paused", "cancelled"...).
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(bool active MEMBER active)
    Q_PROPERTY(bool processing MEMBER processing)
    // The progress bar's fill, 0 to 1.
    Q_PROPERTY(double fill MEMBER fill)
    Q_PROPERTY(bool failed MEMBER failed)
    Q_PROPERTY(bool completed MEMBER completed)
    Q_PROPERTY(QString statusLabel MEMBER statusLabel)
public:
    QString title;
    QString metadata;
    QString status;
    bool active = false;
    bool processing = false;
    double fill = 0;
    bool failed = false;
    bool completed = false;
    QString statusLabel;
    bool operator==(const DownloadTileValues&) const = default;
};

// A group of downloads (or a playlist session) as one row of the list: its
// status, stacked pictures, primary action and a TikTok post's own line.
class GroupCardValues {
    Q_GADGET
    QML_VALUE_TYPE(groupCardValues)
    QML_UNCREATABLE("Made by the downloads list")
    Q_PROPERTY(QString groupId MEMBER groupId)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString title MEMBER title)
    // A QFont weight, as font.weight takes it.
    Q_PROPERTY(int titleWeight MEMBER titleWeight)
    Q_PROPERTY(QString statusText MEMBER statusText)
    Q_PROPERTY(bool statusCompleted MEMBER statusCompleted)
    Q_PROPERTY(QColor statusColor MEMBER statusColor)
    Q_PROPERTY(bool running MEMBER running)
    Q_PROPERTY(bool completedStatus MEMBER completedStatus)
    Q_PROPERTY(bool pausedStatus MEMBER pausedStatus)
    Q_PROPERTY(QColor kindColor MEMBER kindColor)
    Q_PROPERTY(QString kindIcon MEMBER kindIcon)
    Q_PROPERTY(bool kindBadge MEMBER kindBadge)
    Q_PROPERTY(QString countText MEMBER countText)
    Q_PROPERTY(QColor countTextColor MEMBER countTextColor)
    Q_PROPERTY(bool neutralDepth MEMBER neutralDepth)
    Q_PROPERTY(bool hasMiddle MEMBER hasMiddle)
    Q_PROPERTY(bool hasBack MEMBER hasBack)
    Q_PROPERTY(QString mainThumbnail MEMBER mainThumbnail)
    Q_PROPERTY(QString mainFallback MEMBER mainFallback)
    Q_PROPERTY(QString middleThumbnail MEMBER middleThumbnail)
    Q_PROPERTY(QString middleFallback MEMBER middleFallback)
    Q_PROPERTY(QString backThumbnail MEMBER backThumbnail)
    Q_PROPERTY(QString backFallback MEMBER backFallback)
    Q_PROPERTY(bool anyFileMissing MEMBER anyFileMissing)
    Q_PROPERTY(bool allCompleted MEMBER allCompleted)
    Q_PROPERTY(bool allImages MEMBER allImages)
    Q_PROPERTY(bool showsOpenFolder MEMBER showsOpenFolder)
    // "none" when the card offers no primary action.
    Q_PROPERTY(QString primaryAction MEMBER primaryAction)
    Q_PROPERTY(QString primaryIcon MEMBER primaryIcon)
    Q_PROPERTY(QString primaryLabel MEMBER primaryLabel)
    Q_PROPERTY(QColor primaryColor MEMBER primaryColor)
    // -1 while the progress is unknown.
    Q_PROPERTY(double progress MEMBER progress)
    Q_PROPERTY(bool imageCarousel MEMBER imageCarousel)
    Q_PROPERTY(bool tiktok MEMBER tiktok)
    Q_PROPERTY(QString tiktokText MEMBER tiktokText)
    Q_PROPERTY(QString tiktokLabel MEMBER tiktokLabel)
    // Empty while the post downloads: a progress ring takes its place.
    Q_PROPERTY(QString tiktokIcon MEMBER tiktokIcon)
    // -1 while the post's progress is unknown.
    Q_PROPERTY(double tiktokProgress MEMBER tiktokProgress)
public:
    QString groupId;
    QString kind;
    QString title;
    int titleWeight = 0;
    QString statusText;
    bool statusCompleted = false;
    QColor statusColor;
    bool running = false;
    bool completedStatus = false;
    bool pausedStatus = false;
    QColor kindColor;
    QString kindIcon;
    bool kindBadge = false;
    QString countText;
    QColor countTextColor;
    bool neutralDepth = false;
    bool hasMiddle = false;
    bool hasBack = false;
    QString mainThumbnail;
    QString mainFallback;
    QString middleThumbnail;
    QString middleFallback;
    QString backThumbnail;
    QString backFallback;
    bool anyFileMissing = false;
    bool allCompleted = false;
    bool allImages = false;
    bool showsOpenFolder = false;
    QString primaryAction = QStringLiteral("none");
    QString primaryIcon;
    QString primaryLabel;
    QColor primaryColor;
    double progress = -1;
    bool imageCarousel = false;
    bool tiktok = false;
    QString tiktokText;
    QString tiktokLabel;
    QString tiktokIcon;
    double tiktokProgress = -1;
    bool operator==(const GroupCardValues&) const = default;
};

// A group or an execution as a tile of the grid.
class GroupGridValues {
    Q_GADGET
    QML_VALUE_TYPE(groupGridValues)
    QML_UNCREATABLE("Made by the downloads list")
    Q_PROPERTY(QString identity MEMBER identity)
    Q_PROPERTY(bool execution MEMBER execution)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString metadata MEMBER metadata)
    Q_PROPERTY(double progress MEMBER progress)
    Q_PROPERTY(QString kindIcon MEMBER kindIcon)
    Q_PROPERTY(QString thumbnail MEMBER thumbnail)
    Q_PROPERTY(QString remoteThumbnail MEMBER remoteThumbnail)
    // Only for an unknown platform.
    Q_PROPERTY(QString favicon MEMBER favicon)
    Q_PROPERTY(QString platform MEMBER platform)
    Q_PROPERTY(bool singleVideo MEMBER singleVideo)
    // A single-video tile's status, and whether it reports a failure.
    Q_PROPERTY(QString statusText MEMBER statusText)
    Q_PROPERTY(bool statusIsError MEMBER statusIsError)
    Q_PROPERTY(int failedCount MEMBER failedCount)
public:
    QString identity;
    bool execution = false;
    QString title;
    QString metadata;
    double progress = 0;
    QString kindIcon;
    QString thumbnail;
    QString remoteThumbnail;
    QString favicon;
    QString platform;
    bool singleVideo = false;
    QString statusText;
    bool statusIsError = false;
    int failedCount = 0;
    bool operator==(const GroupGridValues&) const = default;
};

// A durable playlist or source execution as a row of the list; an
// execution shown as one item (`itemRow`) fills the item fields too.
class ExecutionCardValues {
    Q_GADGET
    QML_VALUE_TYPE(executionCardValues)
    QML_UNCREATABLE("Made by the downloads list")
    Q_PROPERTY(QString executionId MEMBER executionId)
    Q_PROPERTY(bool itemRow MEMBER itemRow)
    Q_PROPERTY(QString title MEMBER title)
    // A QFont weight, as font.weight takes it.
    Q_PROPERTY(int titleWeight MEMBER titleWeight)
    Q_PROPERTY(QString statusText MEMBER statusText)
    Q_PROPERTY(QString mediaLabel MEMBER mediaLabel)
    Q_PROPERTY(QString sourceName MEMBER sourceName)
    Q_PROPERTY(QString favicon MEMBER favicon)
    Q_PROPERTY(QString platform MEMBER platform)
    Q_PROPERTY(bool canRetry MEMBER canRetry)
    // Up to three distinct pictures, the first on top.
    Q_PROPERTY(QList<QString> thumbnails MEMBER thumbnails)
    Q_PROPERTY(QString statusIcon MEMBER statusIcon)
    Q_PROPERTY(QString itemThumbnail MEMBER itemThumbnail)
    // The failure, the recovery warning or the scheduled start; empty for none.
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(bool detailIsError MEMBER detailIsError)
    Q_PROPERTY(QString detailTooltip MEMBER detailTooltip)
    Q_PROPERTY(bool showsDetailColumn MEMBER showsDetailColumn)
    Q_PROPERTY(bool choosesOptions MEMBER choosesOptions)
    Q_PROPERTY(bool signInResolves MEMBER signInResolves)
    Q_PROPERTY(QString signInLabel MEMBER signInLabel)
public:
    QString executionId;
    bool itemRow = false;
    QString title;
    int titleWeight = 0;
    QString statusText;
    QString mediaLabel;
    QString sourceName;
    QString favicon;
    QString platform;
    bool canRetry = false;
    QStringList thumbnails;
    QString statusIcon;
    QString itemThumbnail;
    QString detail;
    bool detailIsError = false;
    QString detailTooltip;
    bool showsDetailColumn = false;
    bool choosesOptions = false;
    bool signInResolves = false;
    QString signInLabel;
    bool operator==(const ExecutionCardValues&) const = default;
};

// Work without a download row of its own (a URL being extracted, a batch
// being prepared), as a row or a tile: what it reads beside the row values.
class ProvisionalWorkValues {
    Q_GADGET
    QML_VALUE_TYPE(provisionalWorkValues)
    QML_UNCREATABLE("Made by the downloads list")
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(bool cancellable MEMBER cancellable)
    Q_PROPERTY(bool stacked MEMBER stacked)
    // The tile's line: the uploader and the phase.
    Q_PROPERTY(QString metadata MEMBER metadata)
public:
    QString kind;
    QString subtitle;
    bool cancellable = false;
    bool stacked = false;
    QString metadata;
    bool operator==(const ProvisionalWorkValues&) const = default;
};

// What a list item's cards read, held by the list model's rows.
namespace CardValues {

struct GroupCard {
    GroupCardValues row;
    GroupGridValues grid;
    bool operator==(const GroupCard&) const = default;
};

struct ExecutionCard {
    ExecutionCardValues row;
    GroupGridValues grid;
    bool operator==(const ExecutionCard&) const = default;
};

struct ExtractionCard {
    QString metadata;
    bool operator==(const ExtractionCard&) const = default;
};

// What an item's cards read, by its kind.
using Card = std::variant<std::monostate, DownloadTileValues, GroupCard, ExecutionCard, ExtractionCard>;

} // namespace CardValues

} // namespace korvel
