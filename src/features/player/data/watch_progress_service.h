#pragma once

#include "core/providers/provider.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class PreferenceStore;

// Where each played download was left: a resume position kept in the
// preferences under "watch_progress_" and the download id, as a JSON object
// with position_ms and duration_ms. Playing to the end, or nearly, marks the
// download watched instead.
class WatchProgressService final : public QObject {
    Q_OBJECT
public:
    WatchProgressService(std::shared_ptr<PreferenceStore> preferences,
                         std::function<QCoro::Task<>(qint64 downloadId)> markWatched,
                         QObject* parent = nullptr);

    // Played to the end: the resume entry goes and the download counts as
    // watched. Reads see the change at once; the task ends once it is stored.
    QCoro::Task<> onPlaybackEnd(qint64 downloadId);
    // Before 5 s (or 5 % of a shorter file) nothing is worth resuming and the
    // entry goes; from 95 % on the download is watched; anything between is
    // kept. Nothing is stored without a duration.
    QCoro::Task<> savePosition(qint64 downloadId, qint64 positionMs, qint64 durationMs);
    // The watched part (0 to 1) of a download with a resume entry.
    std::optional<double> getWatchFraction(qint64 downloadId) const;
    // Where to start the download again; none without an entry.
    std::optional<qint64> resumePositionMs(qint64 downloadId) const;
    // The downloads with a readable resume entry.
    const QSet<qint64>& downloadIdsWithProgress();

Q_SIGNALS:
    void progressChanged(qint64 downloadId);

private:
    QCoro::Task<> clear(qint64 downloadId);
    QCoro::Task<> write(qint64 downloadId, qint64 positionMs, qint64 durationMs);
    void changedFor(qint64 downloadId);

    std::shared_ptr<PreferenceStore> m_preferences;
    std::function<QCoro::Task<>(qint64)> m_markWatched;
    std::optional<QSet<qint64>> m_withProgress;
};

extern const Provider<WatchProgressService> watchProgressServiceProvider;

} // namespace korvel
