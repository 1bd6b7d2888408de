/*
 * Passes the drawer's requests on to the history list, the keep preference and the settings, and
 * holds no values of its own. Removals and keep marks are awaited by the caller, while the two
 * switches are written by detached tasks and read back from the notifiers' state.
 */
#include "features/option_sheets/presentation/extraction_history_drawer_store.h"

#include "core/utils/async/detach.h"
#include "features/extraction/domain/history/extraction_history_list.h"
#include "features/downloads/presentation/pending_extraction_history.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/presentation/settings_notifier.h"

namespace korvel {

// The pointers are used later without a check, so all three must be set.
NotifierHistoryDrawerStore::NotifierHistoryDrawerStore(std::shared_ptr<ExtractionHistoryList> history,
                                                       std::shared_ptr<PendingClipboardKeepAfterDownloadNotifier> keep,
                                                       std::shared_ptr<SettingsNotifier> settings)
    : m_history(std::move(history))
    , m_keep(std::move(keep))
    , m_settings(std::move(settings)) {}

QCoro::Task<bool> NotifierHistoryDrawerStore::removeItems(QStringList urls) {
    // A local reference keeps the history alive while the coroutine waits, even if this store is
    // destroyed.
    const auto history = m_history;
    co_return co_await history->removeItems(std::move(urls));
}

QCoro::Task<> NotifierHistoryDrawerStore::keepItemAfterDownload(QString url) {
    const auto history = m_history;
    co_await history->keepItemAfterDownload(std::move(url));
}

bool NotifierHistoryDrawerStore::keepAfterDownload() const {
    return m_keep->state();
}

void NotifierHistoryDrawerStore::setKeepAfterDownload(bool keep) {
    detach(m_keep->setKeepAfterDownload(keep), m_keep.get());
}

bool NotifierHistoryDrawerStore::clipboardDetection() const {
    return m_settings->state().autoClipboardDetection;
}

void NotifierHistoryDrawerStore::toggleClipboardDetection() {
    detach(m_settings->set(Settings::autoClipboardDetection, !clipboardDetection()), m_settings.get());
}

} // namespace korvel
