#include "features/ytdlp/data/ytdlp/ytdlp_attempt_rules.h"

#include "features/ytdlp/data/ytdlp/ytdlp_plugin_packages.h"

#include <QRegularExpression>

namespace korvel {

QString youtubeEngineRevision(bool usesPoTokenProvider, const std::optional<QString>& ytdlpVersion) {
    if (usesPoTokenProvider) {
        return poTokenProviderPlugin().revision;
    }
    const QString version = ytdlpVersion && !ytdlpVersion->trimmed().isEmpty() ? ytdlpVersion->trimmed()
                                                                                : QStringLiteral("unknown");
    return QStringLiteral("yt-dlp:") + version + QStringLiteral(":no-pot");
}

QVariantMap extractionAttemptProperties(const YouTubeAttempt& attempt) {
    return {{QStringLiteral("attempt_index"), attempt.stageIndex},
            {QStringLiteral("auth_mode"), toString(attempt.authMode)},
            {QStringLiteral("clients"), attempt.clients},
            {QStringLiteral("policy_revision"), attempt.policyRevision},
            {QStringLiteral("policy_source"), wireValue(attempt.policySource)},
            {QStringLiteral("execution_key"), attempt.executionKey},
            {QStringLiteral("transport"), toString(attempt.transport)}};
}

bool isRecordableOutcome(const YouTubeAttemptOutcome& outcome) {
    static const QRegularExpression chainId(QStringLiteral("^[A-Za-z0-9_-]{8,64}$"));
    static const QStringList reasons{QStringLiteral("initial"), QStringLiteral("auth_switch"),
                                     QStringLiteral("locator_refresh"), QStringLiteral("hls_fallback")};
    if (outcome.recoveryChainId && !chainId.match(*outcome.recoveryChainId).hasMatch()) {
        return false;
    }
    if (outcome.recoveryReason && !reasons.contains(*outcome.recoveryReason)) {
        return false;
    }
    if ((outcome.processAttemptIndex && *outcome.processAttemptIndex < 0) ||
        (outcome.partialBytes && *outcome.partialBytes < 0)) {
        return false;
    }
    return !(outcome.engineRevision && outcome.engineRevision->size() > 256);
}

QVariantMap outcomeProperties(const YouTubeAttemptOutcome& outcome) {
    QVariantMap properties = outcome.attempt;
    properties.insert(QStringLiteral("success"), outcome.success);
    const auto put = [&properties](const char* key, const auto& value) {
        if (value) {
            properties.insert(QString::fromLatin1(key), QVariant::fromValue(*value));
        }
    };
    put("recovery_chain_id", outcome.recoveryChainId);
    put("recovery_reason", outcome.recoveryReason);
    put("process_attempt_index", outcome.processAttemptIndex);
    put("partial_bytes", outcome.partialBytes);
    put("engine_revision", outcome.engineRevision);
    put("duration_ms", outcome.durationMs);
    if (outcome.errorCode) {
        properties.insert(QStringLiteral("error_code"), toString(*outcome.errorCode));
    }
    if (!outcome.selectedFormatIdentity.isEmpty()) {
        properties.insert(QStringLiteral("selected_format_identity"), outcome.selectedFormatIdentity);
    }
    if (!outcome.analysis.isEmpty()) {
        properties.insert(QStringLiteral("analysis"), outcome.analysis);
    }
    return properties;
}

} // namespace korvel
