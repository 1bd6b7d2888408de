#pragma once

#include "features/source_browse/domain/source_probe_outcome.h"
#include "features/url_intake/domain/classified_link.h"
#include "features/download_submission/domain/home_download_road.h"
#include "features/url_intake/domain/source_probes.h"
#include "features/download_model/domain/services/url_classifier_service.h"
#include "features/url_intake/presentation/intake_prompter.h"
#include "features/url_intake/presentation/start_reports.h"
#include "features/url_intake/presentation/url_field.h"
#include "features/url_intake/presentation/start_download_options.h"

#include <QObject>
#include <functional>
#include <memory>

namespace korvel {

class ExecutionAcceptor;
class PlaylistSheetOpenCount;

// The home inputs that are not one medium to extract: words open the search
// sheet, a list of links the batch import, a channel or creator its picker,
// a YouTube playlist its sheet, and an unknown page that lists several media
// the search picker. Picks made there start through the field again or go
// to the execution engine as source executions.
class SourceDispatch final : public QObject {
public:
    // The ports of the download road this flow uses.
    struct RoadPorts {
        std::shared_ptr<IntakeSettings> settings;
        std::shared_ptr<DownloadEnvironment> environment;
        std::shared_ptr<StartNotices> notices;
        std::shared_ptr<IntakeReports> reports;
    };

    // Starts what the URL field holds, as the single-URL road does.
    using StartField = std::function<QCoro::Task<>(StartDownloadOptions)>;

    // `flow` ends once the home flows are disposed. Where `executions` stores
    // none, a playlist is extracted like single media and nothing is handed
    // to executions. A missing port throws std::invalid_argument naming it.
    SourceDispatch(RoadPorts ports, std::shared_ptr<ExecutionAcceptor> executions,
                   std::shared_ptr<IntakePrompter> prompter, std::shared_ptr<SourceProbes> probes,
                   std::shared_ptr<PlaylistSheetOpenCount> playlistSheets, StartReports& starts,
                   UrlField& field, const UrlClassifierService& classifier, Lifetime flow,
                   StartField startField, QObject* parent = nullptr);

    bool acceptsExecutions() const;

    // Handles a classified input that is not single media; false when it
    // goes on to extraction as one medium.
    QCoro::Task<bool> dispatch(ClassifiedLink input, StartDownloadOptions options, bool background);

    // Accepts a hero submission made of the normalised `link`: reported as
    // begun first, then once accepted the field cleared when it still holds
    // the link.
    QCoro::Task<> acceptHeroSubmission(SourceBrowseDownloadSubmission submission, QString link);

    // The browse adapters the source pickers probe with; none until they are
    // bound or where no executions are stored. A rebuild picks up the cookie
    // settings chosen since.
    QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>> readSourceProbeFactory();
    void invalidateSourceProbeFactory();

private:
    // `hint` is the classification `text` was given at its start.
    QCoro::Task<bool> openSourcePicker(QString text, SourceInputHint hint);
    QCoro::Task<bool> openGenericMultiItemSourceIfNeeded(QString url);
    // The listing the adapters give `url`; none when no adapter can probe it.
    QCoro::Task<std::optional<SourceProbeOutcome>> probeGenericListing(QString url);
    QCoro::Task<> openPlaylistSheet(QString url, StartDownloadOptions options);
    // The sheet's picks, each dropped once the flows are disposed.
    SearchSheetCallbacks searchSheetCallbacks();
    IntakePrompter::SourceAccept sourceAcceptor() const;
    IntakePrompter::PlaylistAccept playlistAcceptor() const;
    std::optional<TikTokDownloadOptions> tiktokProfile() const;
    void log(LogLevel level, const QString& line) const;

    RoadPorts m_ports;
    std::shared_ptr<IntakePrompter> m_prompter;
    std::shared_ptr<SourceProbes> m_probes;
    std::shared_ptr<PlaylistSheetOpenCount> m_playlistSheets;
    StartReports& m_starts;
    UrlField& m_field;
    const UrlClassifierService& m_classifier;
    Lifetime m_flow;
    StartField m_startField;
    std::shared_ptr<ExecutionAcceptor> m_executions;
    bool m_genericProbeInFlight = false;
};

} // namespace korvel
