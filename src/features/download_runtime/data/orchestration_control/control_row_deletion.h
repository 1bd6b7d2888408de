#pragma once

#include "features/download_runtime/domain/runtime/download_row_deletion.h"

#include <memory>

namespace korvel {

class DownloadControlOperations;

// Row deletes through the control operations, which are bound into the slot
// once they exist (they run the deleting route's rows in turn); a delete
// asked before then, or once they are gone, fails.
class ControlRowDeletion final : public DownloadRowDeletion {
public:
    using Slot = std::shared_ptr<std::weak_ptr<DownloadControlOperations>>;
    explicit ControlRowDeletion(Slot control);

    QCoro::Task<Result<std::monostate>> deleteRow(qint64 id) override;

private:
    Slot m_control;
};

} // namespace korvel
