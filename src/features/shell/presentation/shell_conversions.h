#pragma once

#include "features/settings/presentation/settings_folder_ports.h"

#include <QCoroTask>
#include <functional>

class QObject;

namespace korvel {

// The conversion queue as the shell counts its running work.
class ShellConversions {
public:
    virtual ~ShellConversions() = default;

    // Jobs not yet ended, as the queue lists them.
    virtual int unfinished() const = 0;
    // As stored, for measurements that must be authoritative; the larger of
    // the two counts applies.
    virtual QCoro::Task<int> readUnfinished() = 0;
    // Calls `onChange` after every change of the queue, for as long as `context` lives.
    virtual void watch(QObject* context, std::function<void()> onChange) = 0;
    // Where the studio writes, for the settings screen.
    virtual StudioFolderPort studioFolder() = 0;
};

} // namespace korvel
