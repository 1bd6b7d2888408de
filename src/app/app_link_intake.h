#pragma once

#include "app/app_link_targets.h"
#include "core/services/uri_scheme/download_deep_link_dispatcher.h"
#include "core/services/uri_scheme/uri_scheme_handler.h"

#include <QObject>
#include <memory>

namespace korvel {

// Where the brand's links land in this process. A website link goes to the
// shell, which never starts a download without the user's word; a link
// without a usable address tells the user so. Launches handed over by a
// later process arrive here too: their links go to the handler, a launch
// without a link brings the window forward. A companion browser's hand-over
// goes to the inbox, and its update request to the install controller.
class AppLinkIntake final : public QObject {
    Q_OBJECT
public:
    // `targets` outlives the intake.
    AppLinkIntake(QString scheme, AppLinkTargets& targets, std::shared_ptr<const Clock> clock,
                  QObject* parent = nullptr);

    UriSchemeHandler& handler() { return *m_handler; }
    // The arguments of a later launch.
    void receiveLaunch(const QStringList& arguments);

private:
    QString m_scheme;
    AppLinkTargets& m_targets;
    std::unique_ptr<DownloadDeepLinkDispatcher> m_dispatcher;
    UriSchemeHandler* m_handler = nullptr;
};

} // namespace korvel
