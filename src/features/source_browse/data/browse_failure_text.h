#pragma once

#include <QString>
#include <exception>

namespace korvel {

// How the browse adapters read the failures of the extractors.
struct BrowseFailureText final {
    // The text the user would be shown for the error.
    static QString readableMessage(const std::exception_ptr& error);
    // Signing in would get past the failure.
    static bool isAuthenticationWall(const QString& message);
    static bool isAgeRestricted(const QString& message);
};

} // namespace korvel
