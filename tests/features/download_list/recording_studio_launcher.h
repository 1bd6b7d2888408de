#pragma once

#include "features/conversion/presentation/studio_launch.h"

#include <QList>

namespace korvel::test {

// Keeps the studio's launch requests instead of opening it.
class RecordingStudioLauncher final : public StudioLauncher {
public:
    void launch(const StudioLaunchRequest& request) override { requests.append(request); }
    QList<StudioLaunchRequest> requests;
};

} // namespace korvel::test
