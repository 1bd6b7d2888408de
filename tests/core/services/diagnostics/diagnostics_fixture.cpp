/*
 * Builds what the diagnostics tests share: a sample report, a sender that answers from a plain
 * function, and a backend facade whose requests cannot connect.
 */
#include "diagnostics_fixture.h"

#include <QTcpServer>

namespace korvel::test {

CrashSubmission sampleSubmission(const QString& localId, int second)
{
    CrashSubmission submission;
    submission.localId = localId;
    submission.kind = QStringLiteral("app_exception");
    submission.stackTrace = QStringLiteral("frame one\nframe two");
    submission.errorMessage = QStringLiteral("boom");
    submission.severity = QStringLiteral("medium");
    submission.appVersion = QStringLiteral("2.3.4");
    submission.build = QStringLiteral("77");
    // The base is the start of 2024 in UTC. Reports given different seconds therefore have
    // different crash times, which tests use to set their order.
    submission.crashedAt = Instant(std::chrono::seconds(1'704'067'200 + second));
    return submission;
}

namespace {
QCoro::Task<Result<CrashResponse>> answerWith(FakeSend answer, CrashSubmission submission)
{
    co_return answer(submission);
}
} // namespace

std::function<QCoro::Task<Result<CrashResponse>>(CrashSubmission)> fakeSender(FakeSend answer)
{
    // The lambda only calls a coroutine and is not one itself. A coroutine lambda would read
    // answer from the closure, which may be gone when it resumes; answerWith keeps its own copies
    // as parameters.
    return [answer](CrashSubmission submission) { return answerWith(answer, std::move(submission)); };
}

UnreachableFacade::UnreachableFacade()
{
    QTcpServer probe;
    // Without a port given, the system picks a free one. Closing the server leaves that number
    // with no listener, so connections to it fail.
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    BackendEndpoint endpoint;
    endpoint.origin = QStringLiteral("http://127.0.0.1:") + QString::number(port);
    DeviceIdentity identity;
    identity.currentFingerprint = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("fp"); };
    identity.hashedLegacyFingerprint = [] { return QStringLiteral("legacy"); };
    identity.appVersion = QStringLiteral("2.3.4");
    identity.brand = QStringLiteral("korvel");
    // The client gets a bare pointer to monitor, which is a member, so the fixture has to outlive
    // the client's use of it.
    client = std::make_shared<BackendClient>(std::make_shared<MemoryCredentialStore>(), reporter, &monitor, endpoint,
                                             identity, clock);
    BackendFacts facts{QStringLiteral("korvel"), QStringLiteral("2.3.4"), QStringLiteral("77"),
                       QStringLiteral("Debian 12"), clock};
    service = std::make_shared<BackendService>(client, std::make_shared<FixedTelemetryConsent>(), facts);
}

} // namespace korvel::test
