/*
 * Forwards new extractions and clipboard URLs to a history it does not own. The weak pointer is
 * locked on each call; if the history is gone, the task completes without doing anything.
 */
#include "features/extraction/data/extraction_history/notifier_extraction_history.h"

#include "features/extraction/data/extraction_history/extraction_history_notifier.h"

namespace korvel {

namespace {

// Takes the locked pointer by value, so the history stays alive until the addition has finished.
QCoro::Task<void> addTo(std::shared_ptr<ExtractionHistoryNotifier> history, QString url, VideoInfo info) {
    if (history) {
        auto adding = history->addExtraction(std::move(url), std::move(info));
        co_await std::move(adding);
    }
}

QCoro::Task<void> rememberIn(std::shared_ptr<ExtractionHistoryNotifier> history, QString url) {
    if (history) {
        auto remembering = history->rememberClipboardUrl(std::move(url));
        co_await std::move(remembering);
    }
}

} // namespace

NotifierExtractionHistory::NotifierExtractionHistory(std::weak_ptr<ExtractionHistoryNotifier> history)
    : m_history(std::move(history)) {}

QCoro::Task<void> NotifierExtractionHistory::add(QString url, VideoInfo info) {
    return addTo(m_history.lock(), std::move(url), std::move(info));
}

QCoro::Task<void> NotifierExtractionHistory::rememberClipboardUrl(QString url) {
    // Locks before the coroutine starts, so the pending task does not depend on this object.
    return rememberIn(m_history.lock(), std::move(url));
}

} // namespace korvel
