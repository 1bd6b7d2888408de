#pragma once

#include "core/utils/url/video_platform.h"
#include "features/download_list/domain/download_list_helpers.h"
#include "features/conversion/domain/studio_tools.h"
#include "features/download_model/domain/entities/download_error_code.h"

#include <QColor>
#include <QString>
#include <optional>

namespace korvel {

// The recovery advice of a failed download: its site, its error code and
// which recovery the row offers.
struct DownloadRecoveryPresentation {
    VideoPlatform platform = VideoPlatform::unknown;
    DownloadErrorCode errorCode = DownloadErrorCode::unknown;
    bool offersSignIn = false;
    bool browserContextRequired = false;

    static DownloadRecoveryPresentation recoveryFor(const DownloadEntity& download);
};

// The primary action of a row, first rule that holds.
enum class RowPrimaryAction { none, pause, signIn, openBrowser, retry, resume, start, cancel, delete_, recoverMissing };

// What a row knows besides the download itself.
struct DownloadRowContext {
    Brand brand = Brand::korvel;
    bool compact = false;
    bool waitingForSlot = false;
    bool fileMissing = false;
    bool signInSuppressed = false;
    bool offersStopAndSave = false;
    std::optional<int> activeRecoveryAttempt;
};

// Every decision a row card draws: texts, colours, which controls show.
struct DownloadRowView {
    DownloadEntity shown;
    bool waitsForSlot = false;
    QString title;
    bool railVisible = false; // before the selection mode hides it
    QColor statusColor;
    QColor background;        // active tint, transparent otherwise
    QColor border;
    double opacity = 1.0;

    QString statusLaneText;
    QString statusIcon;
    bool statusRing = false; // a ring with the progress instead of the icon
    bool showsStatusLaneNarrow = false;
    std::optional<double> progress;
    bool showsProgress = false;
    QColor progressColor;

    RowPrimaryAction primaryAction = RowPrimaryAction::none;
    bool hasPrimaryAction = false;
    QString primaryLabel;
    QString primaryIcon;
    QColor primaryColor;
    bool showsOpenFolder = false;
    QList<StudioToolId> studioTools;
    int actionLaneWidth = 250;

    QString metadataText;
    bool showsCompletedCheck = false;
    QString diskFullTitle;

    std::optional<QString> thumbnail;
    std::optional<QString> thumbnailFallback;
    bool thumbnailShimmer = false;
    QString fileIcon;
    QColor fileTypeColor;
    bool thumbnailGrey = false;
    double thumbnailOpacity = 1.0;
    QString platformBadge; // a platform id, empty for none
    QString qualityBadge;
    QString duration;
    bool canOpenFromThumbnail = false;
    QString openLabel;

    QString accessibilityLabel;
};

namespace DownloadRowPresenter {

DownloadRowView present(const DownloadEntity& download, const DownloadRowContext& context,
                        const DownloadListPalette& palette);
QString statusLaneText(const DownloadEntity& stored, const DownloadEntity& shown);
QString formatQualityLabel(const QString& label);
std::optional<QString> thumbnailQualityBadge(const DownloadEntity& download);
QStringList metadataParts(const DownloadEntity& download, Brand brand);
// The widest a labelled action may be at a text scale below 1.5.
constexpr int labeledActionMaxWidth = 204;

} // namespace DownloadRowPresenter

} // namespace korvel
