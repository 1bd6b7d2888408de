#pragma once

#include "features/source_browse/presentation/picker/source_picker_rules.h"

namespace korvel {

// The application's translations, dates and times.
SourcePickerText sourcePickerApplicationText();

} // namespace korvel
