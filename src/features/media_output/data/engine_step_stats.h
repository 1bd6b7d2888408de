#pragma once

#include "core/utils/json.h"
#include "features/media_output/domain/engine_step_record.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace korvel {

// Combines the outcomes of kept reads of one download.
struct KeptReadOutcome {
    static QString after(const std::optional<QString>& previous, const QString& next);
};

// Facts of each download's steps for its completion telemetry; one per
// process, every map bounded so downloads that never complete cannot pile up.
class EngineStepStats final : public EngineStepRecords {
public:
    static constexpr int kMaxEntries = 512;

    void recordDelivery(qint64 downloadId, const QString& kind);
    void addFrameDecodes(qint64 downloadId);
    void recordKeptRead(qint64 downloadId, const QString& outcome);
    // Merges the facts (a JSON object) into the download's output facts.
    void recordOutput(qint64 downloadId, const Json& facts);
    EngineStepRecord take(qint64 downloadId) override;

private:
    template <class T> using Ordered = QList<std::pair<qint64, T>>;

    Ordered<QString> m_delivery;
    Ordered<int> m_frameDecodes;
    Ordered<QString> m_keptRead;
    Ordered<Json> m_output;
};

} // namespace korvel
