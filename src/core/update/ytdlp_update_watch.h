#pragma once

#include "core/binaries/binary_type.h"
#include "core/binaries/binary_update_history.h"
#include "core/binaries/single_flight.h"
#include "core/platform/clock.h"
#include "core/platform/timer_source.h"

#include <QObject>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace korvel {

// Where a managed tool was found, reported by name.
enum class ToolLocation { bundled, managed, legacy, missing };
QString toString(ToolLocation location);

struct ToolProbe {
    std::optional<QString> version;
    ToolLocation location = ToolLocation::missing;
};

// Decides when the yt-dlp self-update runs: at launch, every six hours while
// nothing downloads, and at once when a download shows yt-dlp is outdated or
// blocked. Reports what the update coordinator recorded.
class YtdlpUpdateWatch final : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        std::function<QCoro::Task<void>(bool urgent)> runYtdlpUpdate;
        std::function<QList<BinaryUpdateRecord>()> readUpdateHistory;
        std::function<bool()> hasActiveDownloads;
        std::function<bool()> autoUpdateEnabled;
        std::function<QCoro::Task<ToolProbe>(BinaryType)> probeTool;
        std::function<void(const QString& event, const QVariantMap& properties)> trackEvent;
    };

    YtdlpUpdateWatch(Collaborators collaborators, std::shared_ptr<const Clock> clock, std::shared_ptr<TimerSource> timers,
                     QObject* parent = nullptr);

    QCoro::Task<void> launch();
    QCoro::Task<void> periodic();
    QCoro::Task<void> outdated();
    QCoro::Task<void> blocked();
    QCoro::Task<void> reportVersions();
    void dispose();

private:
    QCoro::Task<void> run(QString trigger, bool urgent);
    QCoro::Task<Done> attempt(QString trigger, bool urgent);
    std::optional<BinaryUpdateRecord> newest() const;

    Collaborators m_collaborators;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<TimerSource::Handle> m_periodic;
    SingleFlight<Done> m_inFlight;
};

} // namespace korvel
