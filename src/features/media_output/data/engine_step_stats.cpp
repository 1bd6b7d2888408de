/*
 * Collects facts about a download while its steps run and hands them over in one record. Each kind
 * of fact has its own list of id and value pairs in insertion order, searched from the front.
 * take() empties the download's entries, so a second call finds only defaults unless something was
 * recorded in between.
 */
#include "features/media_output/data/engine_step_stats.h"

#include "core/utils/files/file_digest.h"

namespace korvel {
namespace {

template <class T> T* find(QList<std::pair<qint64, T>>& map, qint64 id) {
    for (auto& [key, value] : map) {
        if (key == id)
            return &value;
    }
    return nullptr;
}

template <class T> std::optional<T> remove(QList<std::pair<qint64, T>>& map, qint64 id) {
    for (qsizetype i = 0; i < map.size(); ++i) {
        if (map[i].first == id)
            return map.takeAt(i).second;
    }
    return std::nullopt;
}

// Runs before an append: at 512 entries the oldest goes, so the list never grows past 512.
template <class T> void bound(QList<std::pair<qint64, T>>& map) {
    if (map.size() >= EngineStepStats::kMaxEntries)
        map.removeFirst();
}

int deliveryRank(const QString& kind) {
    if (kind == QStringLiteral("clone"))
        return 0;
    if (kind == QStringLiteral("link"))
        return 1;
    return 2;
}

} // namespace

QString KeptReadOutcome::after(const std::optional<QString>& previous, const QString& next) {
    // Only "fresh" after an earlier outcome is combined: "used" then "fresh" gives
    // "used_then_link", while any other earlier outcome stays.
    if (next != QStringLiteral("fresh") || !previous)
        return next;
    if (*previous == QStringLiteral("used"))
        return QStringLiteral("used_then_link");
    return *previous;
}

void EngineStepStats::recordDelivery(qint64 downloadId, const QString& kind) {
    if (QString* current = find(m_delivery, downloadId)) {
        // The highest rank wins whatever the order: "link" replaces "clone", but a later "clone"
        // leaves "link" standing.
        if (deliveryRank(*current) < deliveryRank(kind))
            *current = kind;
        return;
    }
    bound(m_delivery);
    m_delivery.append({downloadId, kind});
}

void EngineStepStats::addFrameDecodes(qint64 downloadId) {
    bound(m_frameDecodes);
    if (int* count = find(m_frameDecodes, downloadId))
        ++*count;
    else
        m_frameDecodes.append({downloadId, 1});
}

void EngineStepStats::recordKeptRead(qint64 downloadId, const QString& outcome) {
    // Taking the old entry out first frees its place, and the append makes the download the
    // newest.
    const std::optional<QString> previous = remove(m_keptRead, downloadId);
    bound(m_keptRead);
    m_keptRead.append({downloadId, KeptReadOutcome::after(previous, outcome)});
}

void EngineStepStats::recordOutput(qint64 downloadId, const Json& facts) {
    Json* current = find(m_output, downloadId);
    if (!current) {
        bound(m_output);
        m_output.append(std::make_pair(downloadId, Json::object()));
        current = &m_output.last().second;
    }
    // A later fact replaces an earlier one of the same key; other keys stay.
    for (auto it = facts.begin(); it != facts.end(); ++it)
        (*current)[it.key()] = it.value();
}

EngineStepRecord EngineStepStats::take(qint64 downloadId) {
    EngineStepRecord record;
    record.delivery = remove(m_delivery, downloadId);
    record.frameGuardDecodes = remove(m_frameDecodes, downloadId).value_or(0);
    record.keptRead = remove(m_keptRead, downloadId);
    record.output = remove(m_output, downloadId).value_or(Json::object());
    // This count is taken without an id, unlike the facts above.
    record.digestNativeFailures = FileDigest::takeNativeFailures();
    return record;
}

} // namespace korvel
