#pragma once

#include "features/extraction/domain/history/extraction_history.h"

#include <memory>

namespace korvel {

class ExtractionHistoryNotifier;

// The history the home screen lists; nothing is kept once it is gone.
class NotifierExtractionHistory final : public ExtractionHistory {
public:
    explicit NotifierExtractionHistory(std::weak_ptr<ExtractionHistoryNotifier> history);

    QCoro::Task<void> add(QString url, VideoInfo info) override;
    QCoro::Task<void> rememberClipboardUrl(QString url) override;

private:
    std::weak_ptr<ExtractionHistoryNotifier> m_history;
};

} // namespace korvel
