#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// Finds the stored download of a source address: what a flow that starts a
// download by its address reads back to learn the new row's id.
class DownloadSourceLookup {
public:
    virtual ~DownloadSourceLookup() = default;
    // The id of the row whose source reference is `sourceReference`, if any.
    virtual QCoro::Task<std::optional<qint64>> downloadIdForSource(QString sourceReference) = 0;
};

} // namespace korvel
