#pragma once

#include "core/platform/desktop/desktop_files.h"

#include <QStringList>

namespace korvel::test {

// The file manager as a screen sees it: what it was asked, and its answer.
struct RecordingDesktop final : DesktopFiles {
    QStringList revealed;
    QStringList opened;
    DesktopLaunchResult answer{true, 0, {}, false};
    QCoro::Task<DesktopLaunchResult> reveal(QString path) override
    {
        revealed.append(path);
        co_return answer;
    }
    QCoro::Task<DesktopLaunchResult> open(QString target) override
    {
        opened.append(target);
        co_return answer;
    }
};

} // namespace korvel::test
