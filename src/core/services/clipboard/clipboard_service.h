#pragma once

#include "core/providers/provider.h"

#include <QCoroTask>
#include <QString>

namespace korvel {

// Puts text on the system clipboard.
class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    // True once the clipboard holds the text; false on any error, which is
    // logged with the text's length, never the text.
    virtual QCoro::Task<bool> setText(QString text) = 0;
};

extern const Provider<ClipboardService> clipboardServiceProvider;

} // namespace korvel
