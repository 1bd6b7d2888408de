#pragma once

#include "core/auth/platform_cookie.h"
#include "core/network/state_cell.h"
#include "core/providers/async_value.h"

#include <QList>
#include <memory>

class QObject;

namespace korvel {

class AdviceRetryLog;
class FailureAdviceModel;
class SupportFailureSectionModel;
struct DownloadEntity;

// What a failed download's panel shows beside its card and the answers it
// reads, one per download where they are per download.
class FailureViews {
public:
    virtual ~FailureViews() = default;

    // The web view's cookies of every platform, which a sign-in offer reads.
    virtual std::shared_ptr<AsyncValue<QList<PlatformCookie>>> platformCookies() = 0;
    // Whether the card's sign-in suggestion is held back for the download.
    virtual std::shared_ptr<StateCell<bool>> signInSuppressed(qint64 downloadId) = 0;
    virtual FailureAdviceModel* createAdvice(const DownloadEntity& download, QObject* parent) = 0;
    virtual SupportFailureSectionModel* createSupportSection(const DownloadEntity& download, QObject* parent) = 0;
    // The advice state that a retry from the card reports to.
    virtual std::shared_ptr<AdviceRetryLog> advice() = 0;
};

} // namespace korvel
