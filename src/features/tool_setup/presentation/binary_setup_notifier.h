#pragma once

#include "core/binaries/binary_download_progress.h"
#include "core/binaries/binary_type.h"
#include "core/binaries/tool_facts_refresh.h"
#include "features/support/domain/support_report.h"

#include <QObject>
#include <QPointer>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <qcorotask.h>

namespace korvel {

class BinaryManager;
class BinarySetupTelemetry;
struct BinaryManagerProgress;
class TimerSource;

// The translation key of what a tool is needed for.
QString toolPurposeKey(BinaryType type);

// Overall progress of a setup run: done tools plus the current one's fraction.
double binarySetupProgress(int done, int total, double fraction, bool isComplete = false);

// The support report's line about a setup failure: its code, the proxies and
// the scrubbed text on one line, cut at 400 characters.
QString setupFailureReportLine(const QString& failure, const QString& proxySummary);

// A tool the setup went on without, and what it is needed for.
class SkippedTool {
    Q_GADGET
    QML_VALUE_TYPE(skippedTool)
    QML_UNCREATABLE("Made by the tool setup")
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString purposeKey MEMBER purposeKey)
public:
    QString name;
    QString purposeKey;
    bool operator==(const SkippedTool&) const = default;
};

// The first-run tool setup: one attempt at a time over the tool manager, one
// overall progress value that never moves backwards, and the failure with its
// hint. The screen binds to its properties.
class BinarySetupNotifier final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the start-up")
    Q_PROPERTY(VisualState visualState READ visualState NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(bool indeterminate READ indeterminate NOTIFY changed)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY changed)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString errorCode READ errorCode NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    // The tools setup went on without.
    Q_PROPERTY(QList<korvel::SkippedTool> skippedTools READ skippedTools NOTIFY changed)
public:
    enum class VisualState { Preparing, Complete, Limited, Failed };
    Q_ENUM(VisualState)

    struct Options {
        std::shared_ptr<BinaryManager> manager;
        std::shared_ptr<BinarySetupTelemetry> telemetry;
        std::shared_ptr<TimerSource> timers;
        // Makes every reader of tool availability read again.
        std::shared_ptr<ToolFactsRefresh> refreshAvailability;
        std::function<bool()> windowVisible;
        // Opens the contact-support dialog and completes when it closes.
        std::function<QCoro::Task<void>(SupportReport report, QString initialSubject)> contactSupport;
        // The proxies of the tools client ("app+env", ...), "none" without one.
        std::function<QString()> proxySummary;
        // The report's description of this installation: app version,
        // system, language, engine and parallel downloads.
        std::function<SupportReport()> installationReport;
    };

    explicit BinarySetupNotifier(Options options, QObject* parent = nullptr);

    VisualState visualState() const;
    double progress() const;
    bool indeterminate() const;
    bool canRetry() const { return !m_running && !m_busy; }
    bool canContinue() const { return !m_busy; }
    QString errorText() const { return m_error.value_or(QString()); }
    QString errorCode() const;
    QString hint() const;
    QString statusText() const;
    QList<SkippedTool> skippedTools() const;

    // Runs the first attempt; the screen calls it after its first frame.
    QCoro::Task<void> start() { return initializeAndDownload(); }
    Q_INVOKABLE void retry();
    Q_INVOKABLE void continueWithout();
    Q_INVOKABLE void contactSupport();

Q_SIGNALS:
    void changed();
    // The tools are there (or the user continues without optional ones).
    void completed();

private:
    QCoro::Task<void> initializeAndDownload();
    QCoro::Task<void> downloadMissing();
    QCoro::Task<void> retrySkipped();
    QCoro::Task<void> finishAfterPause();
    void apply(const BinaryManagerProgress& event);
    void logFailure(const QString& text) const;
    QString proxySummary() const;
    QCoro::Task<void> showSupportDialog();
    // The support dialog, then the button free again.
    QCoro::Task<void> runSupportDialog();
    QCoro::Task<QList<BinaryType>> missingForReport(QList<BinaryType> known);
    double overallProgress() const;

    Options m_options;
    bool m_running = false;
    bool m_complete = false;
    bool m_busy = false;
    bool m_limited = false;
    bool m_supportDialogOpen = false;
    std::optional<QString> m_error;
    int m_completedCount = 0;
    int m_totalCount = 4;
    double m_toolFraction = 0;
    qint64 m_toolTotalBytes = 0;
    std::optional<BinaryDownloadStatus> m_toolStatus;
    double m_shownProgress = 0;
    QList<BinaryType> m_skippedOptional;
    std::optional<QList<BinaryType>> m_missing;
};

} // namespace korvel
