#pragma once

#include <QByteArray>
#include <QUrl>

namespace korvel {

// One request a page makes, as the web engine shows it before sending:
// Qt gives neither the request's headers nor the answer.
struct WebRequestFacts {
    enum class Kind { mainFrame, subFrame, media, script, image, stylesheet, xhr, other };

    QUrl url;
    // The page the request is made for; empty for a top-level navigation
    // that has none yet.
    QUrl firstParty;
    QByteArray method;
    Kind kind = Kind::other;
};

// What the profile does with a request.
struct WebRequestDecision {
    enum class Action { pass, block, redirect };

    Action action = Action::pass;
    QUrl target;
};

// The rules every request of the shared profile goes through, on the
// thread that runs the views. One profile holds one policy; the sign-in
// dialog shares it, so a policy leaves pages it does not own alone.
class WebRequestPolicy {
public:
    virtual ~WebRequestPolicy() = default;
    // Called for every request: it must be quick.
    virtual WebRequestDecision decide(const WebRequestFacts& request) = 0;
};

} // namespace korvel
