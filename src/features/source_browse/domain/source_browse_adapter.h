#pragma once

#include "core/errors/result.h"
#include "features/source_browse/domain/source_browse_request.h"
#include "features/source_browse/domain/source_browse_result.h"

#include <QCoroTask>

namespace korvel {

// Lists one kind of source page by page. Expected failures come back as a
// failed result; the probing coordinator treats anything thrown the same way.
class SourceBrowseAdapter {
public:
    virtual ~SourceBrowseAdapter() = default;
    // Pure and cheap: the coordinator asks every adapter in routing order.
    virtual bool supports(const SourceInputHint& hint) const = 0;
    virtual QCoro::Task<Result<SourceBrowseResult>> probe(SourceBrowseRequest request) = 0;
};

} // namespace korvel
