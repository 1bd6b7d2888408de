/*
 * Fills a container with sources and uploads, makes a workspace state from it and turns the event
 * loop until both lists have their rows or a minute has passed. The feed limit is set before the
 * state is made. The one instance is shared, so a filter left set would show in the next
 * benchmark.
 */
#pragma once

// A Following workspace over 1,000 followed sources and 500 uploads in its
// feed, loaded whole before it is returned; one for the process.
#include "following_workspace_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace korvel::bench {

inline constexpr int kFollowedSources = 1000;
inline constexpr int kFeedUploads = 500;

struct FollowedWorkspace {
    test::FollowingContainer c;
    test::WorkspaceInputs inputs{c};
    std::unique_ptr<FollowingWorkspaceState> state;

    FollowedWorkspace()
    {
        using namespace Qt::StringLiterals;
        for (int i = 0; i < kFollowedSources; ++i)
            c.f.follow(u"UC%1"_s.arg(i), u"v0"_s, u"https://www.youtube.com/@s%1"_s.arg(i));
        // With 500 uploads over 1,000 sources, UC0 to UC499 get one each.
        for (int i = 0; i < kFeedUploads; ++i)
            c.discover(u"UC%1"_s.arg(i % kFollowedSources), u"m%1"_s.arg(i));
        c.container->read(subscriptionFeedLimitProvider).set(kFeedUploads);
        state = inputs.make();
        QElapsedTimer loading;
        loading.start();
        while ((state->sourceRows().count() < kFollowedSources || state->feedRows().count() < kFeedUploads)
               && loading.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

inline FollowedWorkspace& followedWorkspace()
{
    static FollowedWorkspace w;
    return w;
}

} // namespace korvel::bench
