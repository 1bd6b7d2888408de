#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace korvel {

class FollowingWorkspaceDesktop;
class FollowingWorkspaceState;

// Opens channel discovery (the search sheet in following mode) over the
// window of `view`, on `text`; completes once it has closed.
class FollowingSourceFinder {
public:
    virtual ~FollowingSourceFinder() = default;
    virtual QCoro::Task<> findSource(QString text, QPointer<QObject> view) = 0;
};

// The Following destination's host: it makes the workspace for each view
// that shows it and serves the workspace's requests to its host (finding a
// source, opening one in the browser).
class FollowingDestination final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
public:
    using MakeWorkspace = std::function<FollowingWorkspaceState*(QObject* parent)>;
    FollowingDestination(MakeWorkspace makeWorkspace, std::shared_ptr<FollowingSourceFinder> finder,
                         std::shared_ptr<FollowingWorkspaceDesktop> desktop, QObject* parent = nullptr);
    ~FollowingDestination() override;

    // Owned by `view`: it ends with the view.
    Q_INVOKABLE korvel::FollowingWorkspaceState* createWorkspace(QObject* view);
    Q_INVOKABLE void findSource(const QString& text, QObject* view);
    // A web address goes to the default browser; anything else is left alone.
    Q_INVOKABLE void openSource(const QString& url);

private:
    MakeWorkspace m_makeWorkspace;
    std::shared_ptr<FollowingSourceFinder> m_finder;
    std::shared_ptr<FollowingWorkspaceDesktop> m_desktop;
};

} // namespace korvel
