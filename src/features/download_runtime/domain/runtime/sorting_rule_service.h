#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/entities/sorting_rule.h"
#include "features/download_model/domain/services/runtime_log.h"

#include <QCoroTask>
#include <QList>
#include <optional>

namespace korvel {

// Moves and/or renames a finished download by the first user rule that fits.
// A file is never placed outside the rule's folder and never replaces another.
class SortingRuleService final {
public:
    static constexpr int maxCandidateNames = 1000;

    explicit SortingRuleService(RuntimeLog log = {});

    std::optional<SortingRule> findMatchingRule(const DownloadEntity& download, const QList<SortingRule>& rules) const;
    bool matchesRule(const DownloadEntity& download, const SortingRule& rule) const;
    QString applyRename(const QString& renameTemplate, const DownloadEntity& download) const;
    // The file's path afterwards: the old one when nothing moved or anything failed.
    QCoro::Task<QString> applyRule(DownloadEntity download, SortingRule rule) const;

private:
    void log(LogLevel level, const QString& line) const;

    RuntimeLog m_log;
};

// Publishes `source` at `target`, or at "stem (n).ext" for the first free n
// below 1,000; across volumes through a checked copy. Returns the final path;
// throws FileSystemException when no name could be taken.
QCoro::Task<QString> publishWithoutReplacement(QString source, QString target, RuntimeLog log = {});

} // namespace korvel
