#pragma once

#include <QCoroTask>
#include <functional>

namespace korvel {

struct SourceBrowseDownloadSubmission;

// The source picker a source entry of the mixed batch opens in batch draft
// mode: the pick is stored in the draft instead of starting a download.
class MixedBatchSourcePicker {
public:
    // True lets the picker close; false keeps it open with every choice intact.
    using Accept = std::function<QCoro::Task<bool>(SourceBrowseDownloadSubmission submission)>;
    virtual ~MixedBatchSourcePicker() = default;

    // Opens the picker for the browse result of `initial` with its choices,
    // until it closes.
    virtual QCoro::Task<> open(SourceBrowseDownloadSubmission initial, Accept accept) = 0;
};

} // namespace korvel
