#pragma once

#include "features/url_intake/presentation/clipboard_monitor_service.h"

#include <stdexcept>

namespace korvel::test {

// A clipboard the test copies into; it counts its starts and stops and can
// refuse to start.
class FakeClipboard final : public ClipboardSource {
public:
    int starts = 0;
    int stops = 0;
    bool failStart = false;
    void start() override {
        if (failStart) {
            throw std::runtime_error("no clipboard");
        }
        ++starts;
    }
    void stop() override { ++stops; }
    void copy(const QString& text) { Q_EMIT changed(text); }
};

} // namespace korvel::test
