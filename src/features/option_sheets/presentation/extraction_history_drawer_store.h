/*
 * Ties the drawer's store interface to the application's history list and two notifiers, so that
 * the drawer's model depends on the interface alone.
 */
#pragma once

#include "features/option_sheets/presentation/extraction_history_drawer_model.h"

#include <memory>

namespace korvel {

// Declarations are enough for the shared pointers below; the source file includes the full types.
class ExtractionHistoryList;
class PendingClipboardKeepAfterDownloadNotifier;
class SettingsNotifier;

// The drawer's store over the history, the keep-after-download preference
// and the clipboard detection setting.
class NotifierHistoryDrawerStore final : public ExtractionHistoryDrawerStore {
public:
    NotifierHistoryDrawerStore(std::shared_ptr<ExtractionHistoryList> history,
                               std::shared_ptr<PendingClipboardKeepAfterDownloadNotifier> keep,
                               std::shared_ptr<SettingsNotifier> settings);

    QCoro::Task<bool> removeItems(QStringList urls) override;
    QCoro::Task<> keepItemAfterDownload(QString url) override;
    bool keepAfterDownload() const override;
    void setKeepAfterDownload(bool keep) override;
    bool clipboardDetection() const override;
    void toggleClipboardDetection() override;

private:
    // Shared, so a running removal or keep mark can hold its own reference.
    std::shared_ptr<ExtractionHistoryList> m_history;
    std::shared_ptr<PendingClipboardKeepAfterDownloadNotifier> m_keep;
    std::shared_ptr<SettingsNotifier> m_settings;
};

} // namespace korvel
