#pragma once

#include "features/download_runtime/wiring/download_run_service_providers.h"
#include "features/downloads/presentation/notice_texts.h"

namespace korvel {

// The downloads' words in the language current at each read.
class CurrentDownloadTexts final : public NoticeTexts {
public:
    QString text(const QString& key, const QMap<QString, QString>& arguments) const override {
        return downloadText(key, arguments);
    }
};

} // namespace korvel
