#pragma once

#include "features/following/domain/followed_source.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

class ExploreChannelFollowing;
class YouTubeExploreNotifier;
class YouTubeSearchSources;

// The selected channel beside the results: what its result says, with the
// facts of its page over it once they are read, and its follow. The page is
// read for each channel selected, again when it is selected anew, and an
// answer for a channel no longer shown is dropped.
class ExploreChannelPanel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the Explore destination")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString avatar READ avatar NOTIFY changed)
    // The channel's about text; when it has none, aboutKey names what stands instead.
    Q_PROPERTY(QString about READ about NOTIFY changed)
    Q_PROPERTY(QString aboutKey READ aboutKey NOTIFY changed)
    Q_PROPERTY(bool followed READ followed NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    ExploreChannelPanel(std::shared_ptr<YouTubeExploreNotifier> explore, std::shared_ptr<YouTubeSearchSources> pages,
                        ExploreChannelFollowing* following, QObject* parent = nullptr);

    // The result's facts under the page's, once read.
    ChannelInfo info() const;
    bool loading() const { return m_loading; }
    QString title() const;
    QString avatar() const;
    QString about() const;
    QString aboutKey() const;
    bool followed() const;
    bool busy() const;

    // Follows the channel with what its page told so far.
    Q_INVOKABLE void follow();

Q_SIGNALS:
    void changed();

private:
    void showSelection();
    QCoro::Task<> read(QString url, quint64 generation);

    std::shared_ptr<YouTubeExploreNotifier> m_explore;
    std::shared_ptr<YouTubeSearchSources> m_pages;
    ExploreChannelFollowing* m_following;
    std::optional<ChannelInfo> m_base;
    std::optional<ChannelInfo> m_fetched;
    bool m_loading = false;
    quint64 m_generation = 0;
};

} // namespace korvel
