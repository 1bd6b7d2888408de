#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "core/theme/app_colors.h"
#include "features/download_list/domain/download_list_item.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace korvel {

// The one primary action a grouped card offers.
enum class GroupedPrimaryAction { cancelSession, openCarousel, retry, resume, pause, start, delete_, none };

// The colours a download's presentation picks from, for one theme brightness.
struct DownloadListPalette {
    bool dark = false;
    ToneColors tone;
    AppSemanticColors roles;
    QColor darkMetaText;
    QColor tertiary; // the theme's tertiary colour

    static DownloadListPalette of(Brand brand, bool dark);
};

// How every row, card and panel presents a download: pure functions of their
// arguments, the theme brightness and the brand.
namespace DownloadListHelpers {

// The colour with its alpha replaced.
QColor withOpacity(QColor color, double opacity);

QColor statusColor(const DownloadListPalette& palette, DownloadStatus status);
QColor statusContainerColor(const DownloadListPalette& palette, DownloadStatus status);
// A Material Icons glyph name.
QString statusIcon(DownloadStatus status);

std::optional<double> determinateProgress(const DownloadEntity& download);
bool showsProgress(const DownloadEntity& download);
std::optional<double> aggregateDeterminateProgress(const DownloadRecords& downloads);
int progressPercent(double fraction);
std::optional<QString> transferMetric(const DownloadEntity& download);

std::optional<QString> displayQualityLabel(const std::optional<QString>& label);
std::optional<QString> effectiveQualityLabel(const DownloadEntity& download);

// A paused, failed or cancelled download that waits for a slot shows as queued.
DownloadEntity displayedDownload(const DownloadEntity& download, bool waitingForSlot);

enum class FileKind { video, audio, image, other };
FileKind fileKind(const DownloadEntity& download);
QString fileIcon(const DownloadEntity& download);
QColor fileTypeColor(const DownloadListPalette& palette, const DownloadEntity& download);

QString sourceDisplayName(const QString& platform, const QString& url);
std::optional<QString> sourceFaviconUri(const QString& url);
std::optional<QString> downloadSourceFaviconUri(const DownloadEntity& download);
QString extractionSourceLabel(const QString& url);
QString extractionDisplayUrl(const QString& url);

std::optional<QString> effectiveThumbnail(const DownloadEntity& download);
// The downloads by playlist index, those without one last, ties by id: the
// records themselves stay where they are, and the pointers point into
// `downloads`, so a temporary list is refused.
std::vector<const DownloadEntity*> inPlaylistOrder(const DownloadRecords& downloads);
std::vector<const DownloadEntity*> inPlaylistOrder(const QList<DownloadEntity>& downloads);
std::vector<const DownloadEntity*> inPlaylistOrder(DownloadRecords&&) = delete;
std::vector<const DownloadEntity*> inPlaylistOrder(QList<DownloadEntity>&&) = delete;
std::optional<QString> playlistRepresentativeThumbnail(const DownloadRecords& downloads,
                                                       const std::optional<QString>& fallbackUrl = std::nullopt,
                                                       bool preferLocal = true);

QString extractionPhaseLabel(ExtractionProvisionalPhase phase);
QString playlistSessionStatusLabel(const PlaylistSession& session);
QString playlistSessionBusyLabel(const PlaylistSession& session);

GroupedPrimaryAction groupedPrimaryActionFor(const GroupedItem& group, bool anyMemberFileMissing);
// The live downloads a group command acts on, matched by the same key the
// builder grouped them by; the group's own members when none matches.
QList<DownloadEntity> resolveGroupedActionDownloads(const GroupedItem& group, const DownloadRecords& all);

bool shouldAutoPlayInRightPanel(const DownloadEntity& download, bool fileMissing);

} // namespace DownloadListHelpers

} // namespace korvel
