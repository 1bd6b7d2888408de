#pragma once

#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "features/capture/presentation/local_child_windows.h"

#include <QUrl>
#include <memory>

namespace korvel {

class WindowPositionStore;

// Opens the capture popup in a QML engine of its own: its state machine on
// the child's end of the capture channel, its view, and its window placed
// where the user left it or at the bottom-right corner.
class FloatingCaptureWindowOpener final : public ChildWindowOpener {
public:
    struct Parts {
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<TimerSource> timers;
        std::shared_ptr<WindowPositionStore> positions;
        // The view; tests load their own.
        QUrl view = QUrl(QStringLiteral("qrc:/qt/qml/Korvel/CapturePopup/FloatingCaptureApp.qml"));
    };

    explicit FloatingCaptureWindowOpener(Parts parts);

    // Throws when the launch text does not read or the view does not load.
    QCoro::Task<std::unique_ptr<ChildWindowHandle>> open(qint64 id, QString argumentText,
                                                         std::shared_ptr<LocalChildWindows> windows) override;

private:
    Parts m_parts;
};

} // namespace korvel
