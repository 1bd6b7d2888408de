#pragma once

#include "core/platform/clock.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace korvel {

class BackendService;

// One panic report the native engine left on disk.
struct EnginePanicReport {
    QString message;
    QString backtrace;
    // {"runtime", "recovered_from_disk": true, "panic": the whole report}
    QString metadata;
    std::optional<QString> appVersion;
    std::optional<QString> build;
    std::optional<Instant> timestamp;

    // Throws FormatException for a text that is no JSON object or has no message.
    static EnginePanicReport fromJson(const QString& text);
};

// The version and the optional build of a release tag "<name>@<version>[+<build>]".
std::optional<std::pair<QString, std::optional<QString>>> parseEnginePanicRelease(const std::optional<QString>& tag);

// Picks up the engine's panic reports at a later start and hands them on.
class EnginePanicRecoveryService {
public:
    // Answers whether the report was delivered.
    using Sender = std::function<QCoro::Task<bool>(EnginePanicReport)>;

    // The panic folder under the support folder, inside a brand folder
    // unless the support folder already carries the brand's name.
    static QString resolvePanicDirectory(const QString& supportFolder, const QString& brandId);

    // Offers each report, oldest name first; delivered ones are deleted.
    // Answers how many were delivered.
    static QCoro::Task<int> recoverPending(QString folder, Sender sender);
    // Deletes the waiting reports unread; answers how many.
    static int discardPending(const QString& folder);

    // Posts a report as a critical crash of the engine.
    static Sender backendSender(std::shared_ptr<BackendService> backend);

    // A larger file is no report of the engine and is left alone.
    static constexpr qint64 maxReportBytes = 1024 * 1024;
};

} // namespace korvel
