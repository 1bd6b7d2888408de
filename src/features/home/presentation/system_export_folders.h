#pragma once

#include "features/home/presentation/download_history_csv_exporter.h"

namespace korvel {

// The user's standard folders, and the file manager showing a written file.
class SystemExportFolders final : public ExportFolders {
public:
    std::optional<QString> downloads() const override;
    QString documents() const override;
    QString home() const override;
    QCoro::Task<> reveal(QString path) override;
};

} // namespace korvel
