#pragma once

#include "core/errors/result.h"
#include "core/utils/format/formatters.h"
#include "features/following/domain/followed_source.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

namespace korvel {

class SnackBarHost;

// What Explore's channel views need of Following: the followed sources, the
// one flag that a Following command runs, and the follow itself.
class ExploreFollowingSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // None while the list loads or after its latest read failed.
    virtual std::optional<QList<SubscribedChannel>> followed() const = 0;
    virtual bool busy() const = 0;
    virtual QCoro::Task<Result<bool>> subscribe(ChannelInfo info) = 0;

Q_SIGNALS:
    // The followed sources or the busy flag may read differently.
    void changed();
};

// Whether a channel of the results is followed and the follow of one, with
// its toast; the toast shows only while the view that asked is still there.
class ExploreChannelFollowing final : public QObject {
    Q_OBJECT
public:
    ExploreChannelFollowing(std::shared_ptr<ExploreFollowingSource> source,
                            std::shared_ptr<const SnackBarHost> toasts, NamedTextLookup tr,
                            QObject* parent = nullptr);

    bool busy() const { return m_source->busy(); }
    bool isFollowed(const ChannelInfo& info) const;
    // Nothing while a follow runs or when the channel is followed already.
    void follow(ChannelInfo info, QPointer<QObject> view);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> run(ChannelInfo info, QPointer<QObject> view);

    std::shared_ptr<ExploreFollowingSource> m_source;
    std::shared_ptr<const SnackBarHost> m_toasts;
    NamedTextLookup m_tr;
};

} // namespace korvel
