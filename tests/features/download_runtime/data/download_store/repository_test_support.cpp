/*
 * Helpers for the repository tests: a complete download request with fixed values, access to the
 * AppException inside a failure, and a probe that stays pending until its signal fires.
 */
#include "repository_test_support.h"

#include <QCoroSignal>

namespace korvel::test {

NewDownload newDownload(const QString& savePath, const QString& url) {
    NewDownload d;
    d.url = url;
    d.filename = QStringLiteral("clip.mp4");
    d.savePath = savePath;
    d.platform = QStringLiteral("unknown");
    d.downloadMethod = QStringLiteral("ytdlp");
    d.title = QStringLiteral("Clip");
    return d;
}

// The pointer is valid only while the caller keeps the error.
const AppException* appError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        // The exception object lives on in `error`, which the caller holds.
        return &e;
    } catch (...) {
        return nullptr;
    }
}

QCoro::Task<bool> silentProbe(std::shared_ptr<FlightSignal> release) {
    co_await qCoro(release.get(), &FlightSignal::done);
    co_return true;
}

} // namespace korvel::test
