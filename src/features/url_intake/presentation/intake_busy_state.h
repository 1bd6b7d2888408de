#pragma once

#include "features/url_intake/domain/intake_busy.h"

#include <memory>

namespace korvel {

class DownloadsNotifier;
class HomeDownloadController;

// The home intake's busy state: a header start, the URL field's own
// extraction (a background one does not count) or an active playlist
// session. It tells only when the state or its label changed, so a
// progress sample of a row leaves the header alone.
class IntakeBusyState final : public IntakeBusy {
    Q_OBJECT
public:
    // A missing controller or downloads notifier throws std::invalid_argument naming it.
    IntakeBusyState(std::shared_ptr<HomeDownloadController> controller,
                    std::shared_ptr<DownloadsNotifier> downloads, QObject* parent = nullptr);

    bool busy() const override { return m_busy; }
    QString busyLabel() const override { return m_label; }

private:
    void sync();

    std::shared_ptr<HomeDownloadController> m_controller;
    std::shared_ptr<DownloadsNotifier> m_downloads;
    bool m_busy = false;
    QString m_label;
};

} // namespace korvel
