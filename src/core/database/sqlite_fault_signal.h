#pragma once

#include "core/utils/json.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace korvel {

class Clock;

// Reports SQLite trouble (busy, locked, I/O, damaged, full, unopenable, not a
// database, or the file vanishing) once per distinct fault, at most 20 per
// process, holding reports until a receiver exists.
class SqliteFaultSignal final : public QObject {
    Q_OBJECT
public:
    using Sink = std::function<void(const Json& report)>;
    struct Codes {
        int code;
        int extended;
    };

    explicit SqliteFaultSignal(std::shared_ptr<const Clock> clock = {});
    ~SqliteFaultSignal() override;
    // The process-wide signal, made on first use.
    static SqliteFaultSignal& instance();

    void startSession(bool firstSession);
    void setSink(Sink sink);
    void observe(const std::exception_ptr& error, const QString& db, const QString& phase);
    void report(const QString& db, const QString& phase, int code = 0, int extended = 0);
    void observeUnhandled(const std::exception_ptr& error);
    // Watches the file's folder for 600 s for deletion or moves of the file itself.
    void watchDatabaseFiles(const QString& file);
    void stopWatching();

    static std::optional<Codes> sqliteCodesOf(const std::exception_ptr& error);
    static bool isImageCacheError(const std::exception_ptr& error);
    // The text by which errors of the image cache's own database are recognised.
    static QString imageCacheMarker();

private:
    void deliver(const Json& report);
    void readWatchEvents();

    std::shared_ptr<const Clock> m_clock;
    std::optional<QDateTime> m_startedAt;
    bool m_firstSession = false;
    Sink m_sink;
    std::vector<Json> m_pending;
    QSet<QString> m_reportedKeys;
    int m_watchFd = -1;
    QString m_watchedName;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_stopTimer = nullptr;
};

} // namespace korvel
