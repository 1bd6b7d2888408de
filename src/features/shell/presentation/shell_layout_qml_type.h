#pragma once

#include "features/shell/domain/shell_layout.h"

#include <QtQml/qqmlregistration.h>

namespace korvel {

// The content area's layout as the scaffold's view reads it.
struct ContentAreaLayoutForeign {
    Q_GADGET
    QML_FOREIGN(korvel::ContentAreaLayout)
    QML_VALUE_TYPE(contentAreaLayout)
    QML_UNCREATABLE("Made by the shell layout")
};

} // namespace korvel
