#pragma once

#include "features/following/domain/source_follow_port.h"

#include <QObject>
#include <QSet>
#include <memory>

namespace korvel {

class FollowingSignIn;

// Tells the person a follow failed, in the text of its message key.
class FollowFailureToast {
public:
    virtual ~FollowFailureToast() = default;
    virtual void showFollowFailure(const QString& messageKey) = 0;
};

// The follows a search sheet starts: one per key at a time, with one
// sign-in and one more try when the site refused for want of a sign-in,
// and one error toast for any failure. Once closed it shows nothing more;
// the follows themselves go on.
class FollowRunner final : public QObject {
    Q_OBJECT
public:
    struct Ports {
        std::shared_ptr<SourceFollowPort> follower;
        std::shared_ptr<FollowingSignIn> signIn;
        std::shared_ptr<FollowFailureToast> failures;
    };
    explicit FollowRunner(Ports ports, QObject* parent = nullptr);

    bool running(const QString& key) const { return m_inFlight.contains(key); }
    // A second follow of a key whose follow runs does nothing.
    void follow(const QString& key, ChannelInfo info);
    void close() { m_closed = true; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> run(QString key, ChannelInfo info);
    void finish(const QString& key);

    Ports m_ports;
    QSet<QString> m_inFlight;
    bool m_closed = false;
};

} // namespace korvel
