#pragma once

#include "features/support/domain/support_screen_ports.h"

#include <memory>

namespace korvel {

class PreferenceStore;

// The dismissed failures under "support_dismissed_failures", a list of decimal ids.
class DismissedFailuresStore final : public DismissedFailures {
    Q_OBJECT
public:
    static inline const QString kPreferenceKey = QStringLiteral("support_dismissed_failures");

    explicit DismissedFailuresStore(std::shared_ptr<PreferenceStore> preferences);

    QSet<qint64> ids() const override { return m_ids; }
    // A refused write fails the task; the set has changed already.
    QCoro::Task<> dismiss(QList<qint64> ids) override;
    QCoro::Task<> restoreAll() override;

private:
    std::shared_ptr<PreferenceStore> m_preferences;
    QSet<qint64> m_ids;
    QList<qint64> m_order;
};

} // namespace korvel
