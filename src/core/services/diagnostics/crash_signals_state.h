#pragma once

#include "core/services/diagnostics/crash_signals_records.h"

#include <QCoroTask>
#include <QMap>
#include <memory>

namespace korvel {

class PreferenceStore;

// What the crash signals remember across runs.
struct CrashSignalsState {
    QList<CrashReceipt> receipts;
    QList<SessionHistoryEntry> sessions;
    QMap<QString, qint64> completions;
    QMap<QString, Instant> firstSeen;
    std::optional<SessionEndCard> card;

    // At most 50 receipts (open ones kept before final ones, newest first),
    // 100 history entries and the 30 most recently first-seen versions.
    CrashSignalsState capped() const;
    Json toJson() const;
    // Any value; what cannot be read gives the empty state.
    static CrashSignalsState fromJson(const Json& json);

    static constexpr qsizetype maxReceipts = 50;
    static constexpr qsizetype maxSessions = 100;
    static constexpr qsizetype maxVersions = 30;
};

// The state as one JSON text under "signals.crash.v1" of the preference store.
class CrashSignalsStore {
public:
    explicit CrashSignalsStore(std::shared_ptr<PreferenceStore> preferences);
    // The empty state when nothing or nothing readable is stored.
    CrashSignalsState load() const;
    QCoro::Task<> save(CrashSignalsState state);

    static constexpr const char* key = "signals.crash.v1";

private:
    std::shared_ptr<PreferenceStore> m_preferences;
};

} // namespace korvel
