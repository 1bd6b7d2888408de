/*
 * Turns panic reports left as JSON files into backend crash requests. Recovery lists the folder,
 * reads and parses one file at a time, and awaits a sender that answers whether the report
 * arrived. A file is deleted only after a positive answer, so a failed one stays for a later call.
 * Discarding uses the same listing but neither reads nor sends.
 */
#include "core/services/diagnostics/engine_panic_recovery.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/network/network_exceptions.h"
#include "core/services/backend/backend_service.h"
#include "core/services/diagnostics/crash_submission.h"
#include "core/utils/json_fields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace korvel {

namespace {

constexpr auto kPanicFolderName = "engine_panics";
constexpr auto kRuntimeWord = "native_engine";
constexpr auto kNoBacktrace = "The engine left no backtrace";

// Regular files of this user ending in ".json", by full path.
QStringList panicFiles(const QString& folder)
{
    QStringList files;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        // isFile() follows links, so a link to a regular file would pass without the separate
        // isSymLink() test.
        if (entry.isSymLink() || !entry.isFile() || !entry.absoluteFilePath().endsWith(QStringLiteral(".json")))
            continue;
        files << entry.absoluteFilePath();
    }
    // All paths share one folder, so this orders by file name, compared as text: "10.json" comes
    // before "9.json".
    files.sort();
    return files;
}

// Every refusal is thrown; recoverPending logs it and leaves the file in place.
QString readReport(const QString& path)
{
    const QFileInfo info(path);
    if (info.ownerId() != ::geteuid())
        throw TextFormatException(QStringLiteral("the panic report belongs to another user"));
    // A file of exactly maxReportBytes is still accepted.
    if (info.size() > EnginePanicRecoveryService::maxReportBytes)
        throw TextFormatException(QStringLiteral("the panic report is too large"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TextFormatException(QStringLiteral("the panic report cannot be read"));
    // The bounded read keeps the limit even if the file has grown since its size was taken.
    return QString::fromUtf8(file.read(EnginePanicRecoveryService::maxReportBytes));
}

QCoro::Task<bool> sendToBackend(std::shared_ptr<BackendService> backend, EnginePanicReport report)
{
    CrashReportRequest request;
    request.errorMessage = report.message;
    request.metadata = report.metadata;
    request.severity = QStringLiteral("critical");
    request.stackTrace = report.backtrace;
    request.kind = QString::fromLatin1(kEnginePanicKind);
    request.appVersion = report.appVersion;
    request.build = report.build.value_or(QString());
    // Without a readable timestamp crashedAt keeps the request's own default.
    if (report.timestamp)
        request.crashedAt = toUtcDateTime(*report.timestamp);
    auto sending = backend->submitCrash(std::move(request));
    const auto result = co_await std::move(sending);
    // A failed result becomes false, which keeps the file on disk.
    co_return result.isSuccess();
}

} // namespace

// Only the message is required. A missing backtrace gets a fixed text, and an unusable release or
// timestamp leaves its fields unset, so a partly filled report is still delivered.
EnginePanicReport EnginePanicReport::fromJson(const QString& text)
{
    const Json panic = parseJsonLenient(text.toUtf8());
    if (panic.is_discarded() || !panic.is_object())
        throw TextFormatException(QStringLiteral("The panic payload must be a JSON object"));
    const QString message = JsonLenient::anyAsText(panic, "message");
    if (message.isEmpty())
        throw TextFormatException(QStringLiteral("The panic payload has no message"));
    EnginePanicReport report;
    report.message = message;
    const QString backtrace = JsonLenient::anyAsText(panic, "backtrace");
    report.backtrace = !backtrace.isEmpty() ? backtrace : QString::fromLatin1(kNoBacktrace);
    if (const auto release = parseEnginePanicRelease(JsonLenient::anyAsText(panic, "release"))) {
        report.appVersion = release->first;
        report.build = release->second;
    }
    const QDateTime at = QDateTime::fromString(JsonLenient::anyAsText(panic, "timestamp"), Qt::ISODateWithMs);
    if (at.isValid())
        report.timestamp = fromDateTime(at.toUTC());
    // Each inner pair starts with a string, which makes the list an object and not an array. The
    // replace handler matters in the dump: the strict default throws on invalid UTF-8, which would
    // lose the report over one bad byte.
    const Json metadata{{"runtime", kRuntimeWord}, {"recovered_from_disk", true}, {"panic", panic}};
    report.metadata = QString::fromStdString(metadata.dump(-1, ' ', false, Json::error_handler_t::replace));
    return report;
}

std::optional<std::pair<QString, std::optional<QString>>> parseEnginePanicRelease(const std::optional<QString>& tag)
{
    if (!tag)
        return std::nullopt;
    // The last "@" counts, so a name may contain one itself.
    const qsizetype at = tag->lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return std::nullopt;
    QString version = tag->mid(at + 1).trimmed();
    if (version.isEmpty())
        return std::nullopt;
    std::optional<QString> build;
    // The first "+" splits, so "1.4.0+27+x" has the build "27+x".
    if (const qsizetype plus = version.indexOf(QLatin1Char('+')); plus >= 0) {
        const QString text = version.mid(plus + 1).trimmed();
        if (!text.isEmpty())
            build = text;
        version = version.left(plus);
    }
    return std::make_pair(version, build);
}

QString EnginePanicRecoveryService::resolvePanicDirectory(const QString& supportFolder, const QString& brandId)
{
    const QString folder = QString::fromLatin1(kPanicFolderName);
    // The comparison ignores case. With the brand "Demo", "/data/demo" gives
    // "/data/demo/engine_panics", while "/data" gives "/data/Demo/engine_panics".
    if (QFileInfo(supportFolder).fileName().toLower() == brandId.toLower())
        return QDir(supportFolder).filePath(folder);
    return QDir(supportFolder).filePath(brandId + QLatin1Char('/') + folder);
}

// Folder and sender are taken by value because the coroutine uses them after it has been
// suspended. The file list is read once, so a report written meanwhile waits for the next call.
QCoro::Task<int> EnginePanicRecoveryService::recoverPending(QString folder, Sender sender)
{
    if (!QDir(folder).exists())
        co_return 0;
    int delivered = 0;
    for (const QString& path : panicFiles(folder)) {
        // The try block covers a single file, so one broken report or throwing sender does not
        // stop those after it.
        try {
            auto sending = sender(EnginePanicReport::fromJson(readReport(path)));
            if (!co_await std::move(sending))
                continue;
            // A delivered report that cannot be deleted is logged and not counted; as it stays on
            // disk, a later call offers it again.
            if (!QFile::remove(path))
                throw TextFormatException(QStringLiteral("the delivered report could not be deleted"));
            ++delivered;
        } catch (...) {
            appLogger().warning(QStringLiteral("Engine panic report ") + QFileInfo(path).fileName()
                                + QStringLiteral(" not recovered: ") + errorText(std::current_exception()));
        }
    }
    co_return delivered;
}

int EnginePanicRecoveryService::discardPending(const QString& folder)
{
    if (!QDir(folder).exists())
        return 0;
    int deleted = 0;
    for (const QString& path : panicFiles(folder)) {
        if (QFile::remove(path))
            ++deleted;
    }
    return deleted;
}

EnginePanicRecoveryService::Sender EnginePanicRecoveryService::backendSender(std::shared_ptr<BackendService> backend)
{
    // The sender shares ownership of the backend, and each call passes its own copy on, so a
    // running request does not depend on the sender still existing.
    return [backend](EnginePanicReport report) { return sendToBackend(backend, std::move(report)); };
}

} // namespace korvel
