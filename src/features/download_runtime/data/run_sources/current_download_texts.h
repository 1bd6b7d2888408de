#pragma once

#include "features/download_model/domain/services/download_texts.h"

namespace korvel {

// The downloads' words in the language current at each read.
class CurrentDownloadTexts final : public DownloadTexts {
public:
    QString text(const QString& key, const QMap<QString, QString>& arguments) const override;
};

} // namespace korvel
