#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <exception>

namespace korvel {

// Whether a Following command runs or failed; the commands also return
// their outcome, which is what screens act on.
class ChannelSubscriptionState {
    Q_GADGET
    Q_PROPERTY(bool loading READ loading)
    Q_PROPERTY(bool failed READ failed)
    Q_PROPERTY(QString errorText READ errorText)
public:
    enum class Phase { idle, loading, error };

    Phase phase = Phase::idle;
    std::exception_ptr error;

    bool loading() const { return phase == Phase::loading; }
    bool failed() const { return phase == Phase::error; }
    QString errorText() const;
    bool operator==(const ChannelSubscriptionState&) const = default;
};

} // namespace korvel

Q_DECLARE_METATYPE(korvel::ChannelSubscriptionState)
