#pragma once

#include "features/download_list/presentation/download_deletion_service.h"

namespace korvel {

// The questions asked before downloads whose files exist leave the history.
class HomeDeleteDialogs final : public DownloadDeleteDialogs {
public:
    QCoro::Task<Choice> askOne(QPointer<QObject> view, QString filename) override;
    QCoro::Task<Choice> askMany(QPointer<QObject> view, int count) override;
    QCoro::Task<bool> confirmCleanMissing(QPointer<QObject> view, int count) override;
};

} // namespace korvel
