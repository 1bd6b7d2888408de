#pragma once

#include "features/download_detail/domain/detail_status_card.h"
#include "features/download_list/domain/history/source_execution_item_view.h"

#include <QDateTime>

namespace korvel {

// The body the panel shows for an execution that has no download row yet.
enum class ExecutionDetailBody { pending, cancelled, failed };

ExecutionDetailBody routeExecutionDetailBody(const SourceExecutionItemView& view);

// Writes a moment as the person reads it.
class DateTimeWriter {
public:
    virtual ~DateTimeWriter() = default;
    virtual QString write(const QDateTime& at) const = 0;
};

// What the execution card knows besides the execution.
struct ExecutionCardFacts {
    // The site still keeps a sign-in, so the one the execution used ran out.
    bool cookieExpired = false;
    // Writes the scheduled start; without it the start is left out.
    const DateTimeWriter* dateTimes = nullptr;
};

// The card of the execution's body. Its buttons map onto the execution's
// commands: choose options, retry and download again run the retry for the
// current state; remove closes the panel before it removes.
DetailStatusCard executionStatusCard(const SourceExecutionItemView& view, const ExecutionCardFacts& facts);

// Whether the failed card asks the person to sign in (and so reads the
// site's kept sign-ins).
bool executionCardOffersSignInCard(const SourceExecutionItemView& view);

} // namespace korvel
