#pragma once

#include "features/support/domain/incident_rules.h"

#include <QList>
#include <QObject>

namespace korvel {

// The failed and completed downloads as incident rows, as the screens
// under a failure read them.
class FailureRows : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual const QList<FailedRow>& failed() const = 0;
    // Built when asked, from the list they come from.
    virtual QList<FinishedRow> finished() const = 0;
    // The failed rows of one site and error code, in list order.
    virtual QList<FailedRow> failedOf(const QString& site, const QString& code) const = 0;

Q_SIGNALS:
    void changed();
};

} // namespace korvel
