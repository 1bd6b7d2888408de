#pragma once

#include "features/following/domain/following_download_intake.h"

#include <QHash>
#include <QObject>
#include <chrono>
#include <memory>

namespace korvel {

class DownloadSourceLookup;
class HomeDownloadController;
class TimerSource;
struct ActivePresetState;

// Downloads of followed uploads on the home screen: a row that already
// exists is answered at once; otherwise the start goes through the home
// screen's download flow and waits, within its limit, for that flow to say
// whether it was admitted, then finds the new row by its source address.
class HomeFollowingIntake final : public QObject, public FollowingDownloadIntake {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kInteractiveLimit{600};
    static constexpr std::chrono::seconds kAutomaticLimit{120};
    static constexpr int kRowLooks = 10;
    static constexpr std::chrono::milliseconds kRowLookPause{100};

    HomeFollowingIntake(std::shared_ptr<HomeDownloadController> controller,
                        std::shared_ptr<DownloadSourceLookup> rows, std::shared_ptr<TimerSource> timers,
                        QObject* parent = nullptr);
    // Whoever still waits hears "not started".
    ~HomeFollowingIntake() override;

    QCoro::Task<std::optional<qint64>> admitFollowingDownload(QString sourceUrl) override;
    QCoro::Task<std::optional<qint64>> admitFollowingDownloadAutomatically(QString sourceUrl,
                                                                           SubscriptionAutoDownloadConfig config) override;
    // Admissions still waiting for their start (tests).
    int waitingAdmissions() const { return int(m_completions.size()); }

private:
    struct Completion;
    struct Admission {
        bool background = false;
        std::chrono::seconds limit = kInteractiveLimit;
        std::shared_ptr<ActivePresetState> presetOverride;
        bool suppressInteractiveFallback = false;
    };

    static QCoro::Task<bool> outcomeOf(std::shared_ptr<Completion> completion);
    QCoro::Task<std::optional<qint64>> admit(QString sourceUrl, Admission admission);
    void complete(const QString& url, bool started);

    std::shared_ptr<HomeDownloadController> m_controller;
    std::shared_ptr<DownloadSourceLookup> m_rows;
    std::shared_ptr<TimerSource> m_timers;
    QHash<QString, std::shared_ptr<Completion>> m_completions;
};

} // namespace korvel
