#pragma once

#include <QtGlobal>

namespace korvel {

// The right panel as a download's detail sees it: which download it shows,
// and its close once the shown download is deleted.
class ShownDetailPanel {
public:
    virtual ~ShownDetailPanel() = default;
    // The download the panel shows now; 0 when it shows none.
    virtual qint64 shownDownloadId() const = 0;
    // Back to the quick start.
    virtual void closePanel() = 0;
};

} // namespace korvel
