#include "features/download_runtime/domain/orchestration/ytdlp_completion_rules.h"

#include "core/utils/files/worker.h"
#include "core/utils/format/resolution_label.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace korvel::YtdlpCompletionRules {

namespace {
void write(const RuntimeLog& log, LogLevel level, const QString& line) {
    if (log) {
        log(level, line);
    }
}
} // namespace

std::optional<QString> deliveredVideoQualityLabel(std::optional<int> hlsHeight,
                                                  std::optional<int> deliveredHeight,
                                                  std::optional<int> deliveredWidth,
                                                  const std::optional<QString>& label) {
    const QString l = label ? label->trimmed() : QString();
    if (hlsHeight && *hlsHeight > 0) {
        static const QRegularExpression tier(QStringLiteral("(\\d{3,4})(\\s*p(?:\\d{2,3})?\\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
        const auto match = tier.match(l);
        if (!match.hasMatch() || match.captured(1).toInt() == *hlsHeight) {
            return std::nullopt;
        }
        QString out = l;
        out.replace(match.capturedStart(), match.capturedLength(),
                    QString::number(*hlsHeight) + match.captured(2));
        return out;
    }
    if (!deliveredWidth || !deliveredHeight) {
        return std::nullopt;
    }
    return qualityLabelForDeliveredStream(l, *deliveredWidth, *deliveredHeight);
}

QString hlsFallbackLabel(std::optional<int> actualHeight) {
    return actualHeight ? QStringLiteral("%1p (HLS fallback)").arg(*actualHeight)
                        : QStringLiteral("HLS fallback");
}

QCoro::Task<QStringList> findDashOriginals(QString folder, QString stem, Instant notBefore) {
    auto scan = [folder, stem, notBefore]() {
        QStringList found;
        const QDir dir(folder);
        if (!dir.exists()) {
            return found;
        }
        const QRegularExpression pattern(
            QStringLiteral("^") + QRegularExpression::escape(stem) +
            QStringLiteral("\\.(?:f\\d+(?:-[A-Za-z0-9_]+)*[va]?|f(?:hls|dash|https?)-"
                           "[^./\\\\]+)\\.\\w+$"));
        const auto entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::NoSort);
        for (const QFileInfo& entry : entries) {
            if (pattern.match(entry.fileName()).hasMatch() &&
                fromDateTime(entry.lastModified()) >= notBefore) {
                found.append(entry.absoluteFilePath());
            }
        }
        return found;
    };
    co_return co_await runOnWorker(std::move(scan));
}

QCoro::Task<> cleanupDashOriginals(QString outputPath, bool vault, Instant notBefore, RuntimeLog log) {
    const QFileInfo output(outputPath);
    QStringList originals;
    try {
        originals = co_await findDashOriginals(output.absolutePath(), output.completeBaseName(), notBefore);
    } catch (const std::exception& error) {
        write(log, LogLevel::debug,
              vault ? QStringLiteral("Vault DASH cleanup scan failed: scan_failed")
                    : QStringLiteral("⚠️ DASH originals scan skipped (non-fatal): ") +
                          QString::fromUtf8(error.what()));
        co_return;
    }
    for (const QString& path : originals) {
        const QString name = QFileInfo(path).fileName();
        auto remove = [path]() -> QString {
            QFile file(path);
            return file.remove() ? QString() : file.errorString();
        };
        const QString failure = co_await runOnWorker(std::move(remove));
        if (failure.isEmpty()) {
            write(log, LogLevel::debug,
                  vault ? QStringLiteral("Cleaned up Vault DASH intermediate")
                        : QStringLiteral("🗑️ Cleaned up DASH original: ") + name);
        } else {
            write(log, LogLevel::debug,
                  vault ? QStringLiteral("Vault DASH intermediate cleanup failed: delete_failed")
                        : QStringLiteral("⚠️ Failed to cleanup: ") + name + QStringLiteral(" — ") +
                              failure);
        }
    }
}

} // namespace korvel::YtdlpCompletionRules
