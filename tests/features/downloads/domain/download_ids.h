#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include <QList>

namespace korvel::test {

// The ids of `rows`, in their order.
inline QList<qint64> ids(const DownloadRecords& rows)
{
    QList<qint64> out;
    for (const auto& row : rows)
        out << row.id;
    return out;
}

} // namespace korvel::test
