#pragma once

#include "features/downloads/domain/source_execution_announcements.h"

#include <memory>

namespace korvel {

class SourceExecutionRepository;

// Downloads of a grouped source execution are announced by the execution's
// own notices, not one by one: the executions' rows say which those are.
class SourceExecutionNotificationOwnership final : public SourceExecutionAnnouncements {
public:
    // Throws std::invalid_argument without a repository.
    explicit SourceExecutionNotificationOwnership(std::shared_ptr<SourceExecutionRepository> repository);

    // A lookup that fails is logged and answered as not owned, so the
    // download is still announced.
    QCoro::Task<bool> announcesItself(qint64 id) override;

private:
    std::shared_ptr<SourceExecutionRepository> m_repository;
};

} // namespace korvel
