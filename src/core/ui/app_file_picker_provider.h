#pragma once

#include "core/providers/provider.h"

namespace korvel {

class AppFilePicker;

// The application's file and folder dialogs, over Qt Quick Dialogs.
extern const Provider<AppFilePicker> appFilePickerProvider;

} // namespace korvel
