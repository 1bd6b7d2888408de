#pragma once

#include "core/config/app_constants.h"
#include "core/errors/result.h"
#include "core/network/backend_dtos.h"
#include "core/network/support_records.h"
#include "core/platform/clock.h"
#include "core/services/backend/diagnostic_scrubber.h"

#include <QCoroTask>
#include <QDateTime>
#include <memory>
#include <optional>

namespace korvel {

class BackendClient;
class TelemetryConsent;

// What the facade sends about the running application.
struct BackendFacts {
    QString brand;
    QString appVersion;
    QString buildNumber;
    QString osVersion;
    std::shared_ptr<const Clock> clock;
    // The platform word of crash reports: the system this build runs on.
    QString os = AppConstants::platform();
    // The facts of this process: brand, AppConstants, the system's version.
    static BackendFacts current();
};

struct CrashReportRequest {
    std::optional<QString> errorMessage;
    std::optional<QString> metadata; // a JSON text
    QString severity;
    QString stackTrace;
    std::optional<QString> appVersion;
    std::optional<QString> build;
    std::optional<QDateTime> crashedAt;
    std::optional<QString> diagnosticLog;
    std::optional<QString> kind;
    std::optional<QString> nativeSignature;
    bool userChoice = false;
};

struct DownloadErrorReport {
    QString errorCode;
    QString errorMessage;
    QString errorPhase;
    QString metadata; // a JSON text, empty for none
    QString platform;
};

struct ConversationMessageRequest {
    std::optional<DeviceCardDto> card;
    std::optional<QString> diagnosticLog;
    std::optional<QString> kind;
    bool mineSeemsDifferent = false;
    QString text;
    QString timeZoneName;
    int timeZoneOffsetMinutes = 0;
    QString uiLocale;
};

inline constexpr const char* kDiagnosticTelemetryDisabled = "Diagnostic telemetry is disabled";
// The crash kind sent for a failure of the application's own code.
inline constexpr const char* kAppCrashKind = "app_exception";

// The one facade of the maker's API server. Every call answers a Result and
// never throws; diagnostic uploads obey the consent switches and are
// scrubbed before they leave the machine.
class BackendService final {
public:
    BackendService(std::shared_ptr<BackendClient> client, std::shared_ptr<TelemetryConsent> consent,
                   BackendFacts facts = BackendFacts::current(),
                   DiagnosticScrubber scrubber = DiagnosticScrubber::standard());

    QCoro::Task<Result<UpdateCheckResponse>> checkUpdate(QString version);
    QCoro::Task<Result<QList<AnnouncementResponse>>> getAnnouncements();
    QCoro::Task<Result<QList<FeatureFlagResponse>>> getFlags();
    QCoro::Task<Result<QList<RemoteConfigResponse>>> getRemoteConfig();
    QCoro::Task<Result<Json>> getIncidentFeedRaw();
    // True when sent; false when neither consent allows sending.
    QCoro::Task<Result<bool>> trackEvents(QList<Json> events);
    // True when sent; false when the diagnostics consent is off.
    QCoro::Task<Result<bool>> submitDownloadError(DownloadErrorReport report);
    QCoro::Task<Result<CrashResponse>> submitCrash(CrashReportRequest report);
    QCoro::Task<Result<QList<CrashStatusItem>>> getCrashStatus(QStringList crashIds);
    QCoro::Task<Result<QList<TicketListResponse>>> listTickets(bool suppressTransportErrorReport = false);
    QCoro::Task<Result<TicketResponse>> getTicket(QString ticketId, bool suppressTransportErrorReport = false);
    QCoro::Task<Result<TicketResponse>> createTicket(QString category, QString diagnosticLog, QString message,
                                                     QString subject);
    QCoro::Task<Result<MessageResponse>> sendTicketMessage(QString ticketId, QString content);
    QCoro::Task<Result<QList<ConversationThreadDto>>> getConversation();
    QCoro::Task<Result<ConversationThreadDto>> sendConversationMessage(ConversationMessageRequest message);
    QCoro::Task<Result<bool>> deleteConversation();
    QCoro::Task<Result<QList<MyIdeaDto>>> listMyIdeas();
    QCoro::Task<Result<QList<SessionListResponse>>> listAiSessions();
    QCoro::Task<Result<SessionResponse>> getAiSession(QString chatId);
    QCoro::Task<Result<SessionResponse>> createAiSession(QString message);
    QCoro::Task<Result<ChatResponse>> sendAiMessage(QString chatId, QString message);
    QCoro::Task<Result<EscalationResponse>> escalateSession(QString chatId, QString subject);

    // The body of a crash report, keys in the order the server expects.
    Json crashPayload(const CrashReportRequest& report) const;

private:
    std::shared_ptr<BackendClient> m_client;
    std::shared_ptr<TelemetryConsent> m_consent;
    BackendFacts m_facts;
    DiagnosticScrubber m_scrubber;
};

} // namespace korvel
