#pragma once

#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_model/domain/entities/playlist_execution_session.h"

#include <QDateTime>
#include <QVariantMap>
#include <optional>

namespace korvel {

// Where opening an execution leads.
enum class SourceExecutionOpenTarget { chooseOptions, rightPanel, executionDialog };
SourceExecutionOpenTarget sourceExecutionOpenTarget(const PlaylistExecutionSession& execution);

// A translation key with its arguments.
struct TranslatedLabel {
    QString key;
    QVariantMap arguments;
    bool operator==(const TranslatedLabel&) const = default;
};

// What every row, card and panel showing an execution derives from it.
struct SourceExecutionItemView {
    PlaylistExecutionSession execution;
    std::optional<PlaylistExecutionHistorySummary> summary;

    QString title() const;
    QString sourceUrl() const;
    QString platform() const;
    std::optional<QString> thumbnail() const;
    bool isFailure() const;
    QString failureText() const;
    DownloadErrorCode errorCode() const;
    bool signInResolvesFailure() const;
    bool canRetry() const;
    std::optional<QDateTime> scheduledAt() const;
    TranslatedLabel statusLabel() const;
};

} // namespace korvel
