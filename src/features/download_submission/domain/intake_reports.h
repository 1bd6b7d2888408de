#pragma once

#include "core/logging/app_logger.h"

#include <QString>
#include <QVariantMap>

namespace korvel {

// Where the download flows report what happened: analytics events, the
// notification centre and the downloads log.
class IntakeReports {
public:
    virtual ~IntakeReports() = default;

    virtual void track(const QString& event, const QVariantMap& properties) = 0;
    virtual void notify(const QString& type, const QString& title, const QString& body) = 0;
    virtual void log(LogLevel level, const QString& line) = 0;
};

} // namespace korvel
