#pragma once

#include <QString>
#include <QUrl>

namespace korvel {

// What the update's screens ask of the desktop: its browser for the
// website, and the language the release notes are read in.
class UpdateDesktop {
public:
    virtual ~UpdateDesktop() = default;

    // False when the address could not be opened.
    virtual bool openExternal(const QUrl& url) = 0;
    virtual QString languageCode() const = 0;
};

} // namespace korvel
