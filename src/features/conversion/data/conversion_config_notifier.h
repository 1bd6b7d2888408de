#pragma once

#include "core/providers/state_notifier.h"
#include "features/conversion/domain/conversion_config.h"

namespace korvel {

// The process-wide conversion configuration the player's quick edits build:
// mp4 with every option off at first, replaced by each edit, never reset.
class ConversionConfigNotifier final : public StateNotifier<ConversionConfig> {
    Q_OBJECT
public:
    explicit ConversionConfigNotifier(QObject* parent = nullptr)
        : StateNotifier<ConversionConfig>(ConversionConfig(), parent)
    {
    }
    void replace(ConversionConfig config) { setState(std::move(config)); }
};

} // namespace korvel
