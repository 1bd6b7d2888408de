/*
 * Passes the watch's stalls to the list models and finds out, for stalls in the download phase,
 * whether a restart is supported. Each run of follow pushes the stalls, drops the answers of
 * stalls that have gone and then asks for the new ones. m_restartAnswers records which ids were
 * asked, so a lasting stall is asked about once.
 */
#include "features/download_list/presentation/download_stall_feed.h"

#include "core/utils/required_port.h"
#include "features/download_list/presentation/download_list_item_model.h"

namespace korvel {

DownloadStallFeed::DownloadStallFeed(std::shared_ptr<DownloadStallWatch> watch,
                                     QList<std::shared_ptr<DownloadListItemModel>> models, QObject* parent)
    : QObject(parent)
    , m_watch(requiredPort(std::move(watch), "DownloadStallFeed", "DownloadStallWatch"))
    , m_models(std::move(models)) {
    connect(m_watch.get(), &DownloadStallWatch::stallsChanged, this, &DownloadStallFeed::follow);
    follow();
}

DownloadStallFeed::~DownloadStallFeed() {
    // Gives back the requests still held; follow does the same for stalls that end earlier.
    for (const auto& entry : m_restartAnswers)
        m_watch->forgetRestartSupported(entry.first);
}

void DownloadStallFeed::keepWaiting(qint64 id) { m_watch->keepWaiting(id); }

void DownloadStallFeed::follow() {
    const DownloadStallWatchdog::Stalls stalls = m_watch->stalls();
    for (const auto& model : m_models)
        model->setStalls(stalls);
    for (auto it = m_restartAnswers.begin(); it != m_restartAnswers.end();) {
        if (stalls.contains(it->first)) {
            ++it;
            continue;
        }
        // The id is copied first because erasing invalidates the iterator it is read from.
        const qint64 id = it->first;
        it = m_restartAnswers.erase(it);
        m_watch->forgetRestartSupported(id);
        for (const auto& model : m_models)
            model->setStallRestartSupported(id, std::nullopt);
    }
    for (const auto& [id, stall] : stalls) {
        // An answer is kept while its id is stalled in whatever phase, so returning to the
        // download phase asks nothing new.
        if (stall.phase == StallPhase::download && !m_restartAnswers.contains(id))
            askRestart(id);
    }
}

void DownloadStallFeed::askRestart(qint64 id) {
    const std::shared_ptr<AsyncValue<bool>> answer = m_watch->restartSupported(id);
    m_restartAnswers.emplace(id, answer);
    if (!answer->isLoading()) {
        answerRestart(id, answer->value());
        return;
    }
    // The connection belongs to the answer's own signal, so a shared pointer in the handler would
    // keep the answer alive through itself. The handler also compares pointers, not just ids: one
    // download can stall, recover and stall again, and the map may then hold a different answer.
    const std::weak_ptr<AsyncValue<bool>> weak = answer;
    connect(&answer->settled(), &FlightSignal::done, this, [this, id, weak] {
        const auto asked = m_restartAnswers.find(id);
        const auto settled = weak.lock();
        // An answer to a stall that has gone since is not shown.
        if (settled && asked != m_restartAnswers.end() && asked->second == settled)
            answerRestart(id, settled->value());
    });
}

void DownloadStallFeed::answerRestart(qint64 id, std::optional<bool> supported) {
    for (const auto& model : m_models)
        model->setStallRestartSupported(id, supported);
}

} // namespace korvel
