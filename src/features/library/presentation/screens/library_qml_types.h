#pragma once

#include "features/library/presentation/library_explorer_notifier.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The explorer's kept state as the library's views read it.
struct LibraryExplorerNotifierForeign {
    Q_GADGET
    QML_FOREIGN(korvel::LibraryExplorerNotifier)
    QML_NAMED_ELEMENT(LibraryExplorerNotifier)
    QML_UNCREATABLE("Made by the application")
};

} // namespace korvel
