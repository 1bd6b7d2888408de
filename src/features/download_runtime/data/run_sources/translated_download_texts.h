#pragma once

#include "features/download_runtime/domain/runtime/download_texts.h"

namespace korvel {

// The download runs' texts in the language current at each lookup.
class TranslatedDownloadTexts final : public DownloadTexts {
public:
    QString text(const QString& key) const override;
};

} // namespace korvel
