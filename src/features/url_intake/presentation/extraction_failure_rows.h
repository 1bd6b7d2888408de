#pragma once

#include "features/downloads/presentation/extraction_notifier.h"
#include "features/download_submission/domain/home_download_road.h"
#include "features/url_intake/presentation/start_reports.h"

#include <QObject>
#include <QSet>
#include <memory>
#include <optional>

namespace korvel {

// The uploader a row shows for extracted media: its own, else its author's name.
std::optional<QString> uploaderOf(const VideoInfo& info);

// The failed rows a link leaves when its extraction fails: written with what
// the clipboard preview or the cache knew of the link, handed to the
// extraction state when it was its request, and filled in later from a
// fresh preview of what they still lack (once per row).
class ExtractionFailureRows final : public QObject {
public:
    // The ports of the download road this flow uses.
    struct RoadPorts {
        std::shared_ptr<IntakeSettings> settings;
        std::shared_ptr<DownloadEnvironment> environment;
        std::shared_ptr<ExtractionService> extraction;
        std::shared_ptr<MediaPreviews> previews;
        std::shared_ptr<IntakeReports> reports;
        std::shared_ptr<DownloadRowCommands> rows;
    };

    // `flow` ends once the home flows are disposed.
    ExtractionFailureRows(std::shared_ptr<HomeDownloadRoad> road, RoadPorts ports,
                          std::shared_ptr<ExtractionNotifier> extraction, StartReports& starts, Lifetime flow,
                          QObject* parent = nullptr);

    // Writes the failed row of `requestUrl`; none when the store refused it.
    QCoro::Task<std::optional<DownloadEntity>> record(QString requestUrl, QString errorText);
    // A title worth showing: not blank and not merely the link's host or watch address.
    static std::optional<QString> usableMetadataTitle(const std::optional<QString>& title, const QString& url);
    // Fetches a preview for each failed row of `rows` that lacks its title or thumbnail.
    QCoro::Task<> backfill(DownloadRecords rows);
    // Fills in what the failed rows of the preview's link lack.
    void enrichFromPreview(const VideoPreview& preview);

private:
    void log(LogLevel level, const QString& line) const;

    std::shared_ptr<HomeDownloadRoad> m_road;
    RoadPorts m_ports;
    std::shared_ptr<ExtractionNotifier> m_extraction;
    StartReports& m_starts;
    Lifetime m_flow;
    QSet<qint64> m_backfilledIds;
};

} // namespace korvel
