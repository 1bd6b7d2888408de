#pragma once

#include "core/errors/app_exception.h"
#include "features/youtube_search/presentation/explore_channel_following.h"
#include "features/youtube_search/presentation/youtube_search_notifier.h"

#include <QCoroSignal>

namespace korvel::test {

// Following in memory: the followed sources as the test gives them, and a
// follow that runs, busy, until the test answers it; a channel followed
// well joins the list.
class MemoryFollowing final : public ExploreFollowingSource {
    Q_OBJECT
public:
    std::optional<QList<SubscribedChannel>> list = QList<SubscribedChannel>{};
    QList<ChannelInfo> follows;
    bool running = false;

    std::optional<QList<SubscribedChannel>> followed() const override { return list; }
    bool busy() const override { return running; }
    QCoro::Task<Result<bool>> subscribe(ChannelInfo info) override {
        follows << info;
        running = true;
        Q_EMIT changed();
        const bool ok = co_await qCoro(this, &MemoryFollowing::answered);
        running = false;
        if (ok) {
            SubscribedChannel source;
            source.channelId = info.id;
            source.channelName = info.title;
            source.webpageUrl = info.webpageUrl;
            list->append(source);
        }
        Q_EMIT changed();
        co_return ok ? Result<bool>::success(true) : Result<bool>::failure(PlainException(QStringLiteral("refused")));
    }
    void answer(bool ok) { Q_EMIT answered(ok); }

Q_SIGNALS:
    void answered(bool ok);
};

// One read of a channel's page, waiting for its answer.
class PendingPage final : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void answered(std::optional<ChannelInfo> page);
};

// A channel's page, each read answered when the test says; the search itself finds nothing.
class AnsweredChannelPages final : public QObject, public YouTubeSearchSources {
    Q_OBJECT
public:
    QStringList asked;

    std::optional<QString> proxyUrl() override { return std::nullopt; }
    QCoro::Task<Result<Results>> search(QString, int, std::optional<QString>) override {
        co_return Result<Results>::success({});
    }
    QCoro::Task<Result<Results>> searchChannels(QString, int, std::optional<QString>) override {
        co_return Result<Results>::success({});
    }
    QCoro::Task<Result<ChannelInfo>> channelMetadata(QString channelUrl, std::optional<QString>) override {
        asked << channelUrl;
        auto pending = std::make_shared<PendingPage>();
        m_pending << pending;
        const std::optional<ChannelInfo> page = co_await qCoro(pending.get(), &PendingPage::answered);
        if (!page)
            co_return Result<ChannelInfo>::failure(PlainException(QStringLiteral("no page")));
        co_return Result<ChannelInfo>::success(*page);
    }
    // Answers read `at` (the newest by default); none fails it.
    void answer(std::optional<ChannelInfo> page, qsizetype at = -1) {
        Q_EMIT m_pending.at(at < 0 ? m_pending.size() - 1 : at)->answered(page);
    }

private:
    QList<std::shared_ptr<PendingPage>> m_pending;
};

} // namespace korvel::test
