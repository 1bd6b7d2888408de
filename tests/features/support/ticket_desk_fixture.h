#pragma once

#include "backend_fixture.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "features/support/domain/support_screen_ports.h"
#include "features/support/presentation/ticket_pages.h"
#include "features/support/wiring/backend_ticket_desk.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"

#include <QStringList>

namespace korvel::test {

// The screen's actions as far as the ticket views use them: the error toasts
// and the new-ticket dialog, which makes a ticket when `makesTicket` says so.
class ToastRecorder final : public SupportScreenActions {
public:
    QStringList errors;
    int ticketDialogs = 0;
    bool makesTicket = false;
    QCoro::Task<bool> retry(View, qint64) override { co_return false; }
    QCoro::Task<> openInBrowser(View, DownloadEntity) override { co_return; }
    void openSettings(std::optional<QString>) override {}
    void openAssistant() override {}
    QCoro::Task<> writeToUs(View) override { co_return; }
    void showInfo(const QString&) override {}
    void showError(const QString& message) override { errors << message; }
    QCoro::Task<bool> newTicket(View, QString, QString, QString) override
    {
        ++ticketDialogs;
        co_return makesTicket;
    }
};

// The real ticket desk over the backend service on a local HTTPS desk, on a manual clock.
struct TicketDeskFixture {
    FacadeFixture facade;
    std::shared_ptr<PreferenceStore> preferences =
        waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
    std::shared_ptr<ToastRecorder> toasts = std::make_shared<ToastRecorder>();
    std::shared_ptr<BackendTicketDesk> desk = std::make_shared<BackendTicketDesk>(facade.service(), preferences);
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);

    TicketPageParts pages() const { return {desk, toasts, clock, timers}; }
};

} // namespace korvel::test
