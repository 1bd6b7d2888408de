#pragma once

#include "core/database/table_schema.h"
#include "features/download_model/domain/entities/download_entity.h"

#include <QList>
#include <QSet>
#include <vector>

namespace korvel {

// A downloads row as the rest of the system sees it. The vault, media item and
// history visibility columns stay in the database.
class DownloadMapper final {
public:
    static DownloadEntity toDomain(const TableRow& row);
    static QList<DownloadEntity> toDomainList(const std::vector<TableRow>& rows);

    // One row of a pass over many: the texts rows repeat (folders,
    // platforms, methods, uploaders, playlists) are held once for the pass.
    DownloadEntity map(const TableRow& row);

private:
    QString shared(QString text);
    std::optional<QString> shared(std::optional<QString> text);

    QSet<QString> m_texts;
};

} // namespace korvel
