/*
 * Builds the picker's provider, whose factory makes an AppFilePicker sharing ownership of a new
 * QuickFileDialogBackend.
 */
#include "core/ui/app_file_picker_provider.h"

#include "core/ui/app_file_picker.h"
#include "core/ui/quick_file_dialog_backend.h"

namespace korvel {

const Provider<AppFilePicker> appFilePickerProvider(QStringLiteral("appFilePickerProvider"), [](ProviderRef&) {
    return std::make_unique<AppFilePicker>(std::make_shared<QuickFileDialogBackend>());
});

} // namespace korvel
