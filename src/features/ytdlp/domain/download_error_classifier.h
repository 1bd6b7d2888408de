#pragma once

#include "features/download_model/domain/entities/download_error_code.h"

#include <QString>
#include <exception>
#include <optional>

namespace korvel {

// Turns the failure of a download, an extraction or a tool run into exactly
// one DownloadErrorCode. Pure and stateless: the rules are ordered and the
// first that matches decides; nothing matching gives `unknown`.
class DownloadErrorClassifier final {
public:
    DownloadErrorClassifier() = delete;

    static DownloadErrorCode classify(const std::exception& error);
    static DownloadErrorCode classify(const std::exception_ptr& error);
    static DownloadErrorCode classifyMessage(const QString& message);

    // The decisive line or lines of a tool's output, paths and links blanked.
    static QString failureLineOf(const QString& output);

    static std::optional<DownloadErrorCode> fileSystemCodeFromMessage(const QString& text);
    // `windows` true or absent reads the numbers of the host's file errors
    // (FileSystemException maps errno to them); false reads raw POSIX errno.
    static std::optional<DownloadErrorCode> fileSystemErrorCodeFor(std::optional<int> code,
                                                                   std::optional<bool> windows = {});

    static bool isYouTubeSessionExpired(const QString& message);
    static bool isMembershipRequired(const QString& message);
    static bool isPotRequiredWithoutProvider(const QString& message);
    static bool isAmbiguousYoutubeUnavailable(const QString& message);

    static bool offersSignInButton(DownloadErrorCode code, const QString& message, bool signInAvailable);
    static bool shouldOfferLogin(DownloadErrorCode code, const QString& message, bool signInAvailable);
    static bool isAuthResolvableAfterLogin(DownloadErrorCode code, const QString& message);
};

} // namespace korvel
