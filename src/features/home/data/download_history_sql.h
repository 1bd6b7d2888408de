#pragma once

#include "core/database/sql_value.h"
#include "features/download_list/domain/history/download_history_page.h"

#include <QList>
#include <QString>

namespace korvel {

// The statements of the paged history. Every value from the user or from a
// record is bound; only keywords, column names and constants are SQL text.
// Each builder appends its values to `vars` in placeholder order.
namespace DownloadHistorySql {

inline constexpr int kFetchRows = DownloadHistoryQuery::pageSize + 1;
inline constexpr int kMemberPageSize = 200;
inline constexpr int kBoundedTerminalEntries = 100;

enum class SortValueKind { date, text, number };
struct SortSpec {
    QString column;
    bool descending = true;
    SortValueKind kind = SortValueKind::date;
};
SortSpec sortSpec(const QString& sortOption);

// "\" "%" and "_" escaped with a backslash, inside "%...%".
QString likePattern(const QString& folded);

QString downloadWhere(const DownloadHistoryQuery& query, SqlArgs& vars, const QString& alias);
QString executionWhere(const DownloadHistoryQuery& query, SqlArgs& vars, const QString& groupId);
QString cursorWhere(const std::optional<DownloadHistoryCursor>& cursor, const SortSpec& spec, SqlArgs& vars,
                    const QString& alias = {});

enum class CandidateStatement { generic, boundedHome, dateOrdered };
CandidateStatement candidateStatementFor(const DownloadHistoryQuery& query);
QString candidates(const DownloadHistoryQuery& query, SqlArgs& vars);

// One candidate row handed to the summary and refresh statements.
struct CandidateKey {
    QString entryKey;
    QString downloadEntryKey;
    QString entryKind;
    std::optional<QString> groupId;
};
QString summaries(const QList<CandidateKey>& rows, SqlArgs& vars);
QString count(const DownloadHistoryQuery& query, SqlArgs& vars);
QString members(const DownloadHistoryEntry& entry, const std::optional<DownloadHistoryMemberCursor>& cursor,
                SqlArgs& vars);
QString refresh(const QList<DownloadHistoryEntry>& entries, SqlArgs& vars);

} // namespace DownloadHistorySql

} // namespace korvel
