#pragma once


#include <QObject>
#include <QSet>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class Clock;
class PreferenceStore;

// A resume point read back.
struct WatchProgress {
    qint64 positionMs = 0;
    qint64 durationMs = 0;

    std::chrono::milliseconds position() const { return std::chrono::milliseconds(positionMs); }
    // 0 to 1; 0 without a duration.
    double fraction() const;
    bool operator==(const WatchProgress&) const = default;
};

// Where each played download was left, under "watch_progress_" and the
// download id: {"positionMs", "durationMs", "updatedAt"}. Entries of the
// earlier form ({"position_ms", "duration_ms"}, no time of saving) are read
// too, and rewritten once by upgradeLegacyEntries before anything is pruned.
// Playing (almost) to the end marks the download watched instead.
class WatchProgressService final : public QObject {
    Q_OBJECT
public:
    WatchProgressService(std::shared_ptr<PreferenceStore> preferences, std::shared_ptr<Clock> clock,
                         std::function<void(qint64 downloadId)> markWatched, QObject* parent = nullptr);

    // None without an entry; an unreadable entry is removed.
    std::optional<WatchProgress> getProgress(qint64 downloadId);
    // Nothing is kept at 0.5 s or before, nor without a duration; from 90 %
    // (80 % under 30 s) the download is watched and the entry goes.
    void savePosition(qint64 downloadId, qint64 positionMs, qint64 durationMs);
    void clearProgress(qint64 downloadId);
    void markAsWatched(qint64 downloadId);
    // The media reached its end.
    void onPlaybackEnd(qint64 downloadId);
    // None without an entry or a duration.
    std::optional<double> getWatchFraction(qint64 downloadId);
    // The downloads with a readable entry.
    const QSet<qint64>& downloadIdsWithProgress();
    // Entries saved 31 days ago or more, and unreadable ones, go; answers how many.
    int pruneOldEntries();
    // Rewrites every entry of the earlier form in the current one, saved now;
    // answers how many.
    int upgradeLegacyEntries();

Q_SIGNALS:
    void progressChanged(qint64 downloadId);

private:
    void changedFor(qint64 downloadId, bool keepsCache);
    void store(qint64 downloadId, qint64 positionMs, qint64 durationMs);
    qint64 nowMs() const;

    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<Clock> m_clock;
    std::function<void(qint64)> m_markWatched;
    std::optional<QSet<qint64>> m_withProgress;
};

} // namespace korvel
