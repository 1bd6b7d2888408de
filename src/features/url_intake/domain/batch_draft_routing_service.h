#pragma once

#include "features/executions/domain/batch_draft.h"

#include <QStringList>
#include <functional>

namespace korvel {

// Turns pasted lines into draft entries: single media links become direct
// entries, everything else a source to probe. Lines that repeat an earlier
// line or an entry already in the draft are dropped and counted.
class BatchDraftRoutingService final {
public:
    using Classifier = std::function<SourceInputHint(const QString& text)>;
    // The id of the line at this index over all lines of the session.
    using EntryIdMaker = std::function<QString(int sourceIndex)>;

    explicit BatchDraftRoutingService(Classifier classify, EntryIdMaker makeEntryId = &defaultEntryId);

    // All or nothing: a bad line throws BatchDraftRoutingException and no
    // entry of the call is kept.
    BatchDraftRoutingResult route(const QStringList& lines, int sourceIndexOffset = 0,
                                  const QStringList& excludedInputs = {}) const;

    // "batch-entry-" and the line's number from 1, never reused in a session.
    static QString defaultEntryId(int sourceIndex);

private:
    Classifier m_classify;
    EntryIdMaker m_makeEntryId;
};

} // namespace korvel
