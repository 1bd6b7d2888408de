/*
 * Sorts a failed follow into sign-in trouble or anything else and picks the message key for it.
 * The exception's type is asked first and its lower-cased text second. sourceFollowAttemptOf
 * bundles both answers for the search sheet.
 */
#include "features/following/presentation/follow_failure.h"

#include "core/errors/app_exception.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"
#include "features/ytdlp/domain/ytdlp_exception.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Needs a non-null failure, since rethrowing a null exception_ptr is undefined;
// isFollowAuthFailure tests for that first.
bool typedLoginRequired(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const YtDlpException& e) {
        return e.type() == YtDlpErrorType::loginRequired;
    } catch (const GalleryDlException& e) {
        return e.type() == GalleryDlErrorType::loginRequired;
    } catch (...) {
        return false;
    }
}

QString loweredText(const std::exception_ptr& failure)
{
    return failure ? errorText(failure).toLower() : QString();
}

// Expects lower-cased text, as every pattern is lower case and matched by case. "unauthorized" and
// "authentication" match, "authority" does not.
bool textSpeaksOfSignIn(const QString& text)
{
    // "author" and its forms name who made a thing; "authorize" and its
    // forms are still about signing in.
    static const QRegularExpression auth(u"auth(?!or(?!i[sz]))"_s);
    return text.contains(u"login"_s) || text.contains(u"401"_s) || text.contains(u"session"_s)
        || text.contains(auth);
}

} // namespace

bool isFollowAuthFailure(const std::exception_ptr& failure)
{
    if (!failure)
        return false;
    return typedLoginRequired(failure) || textSpeaksOfSignIn(loweredText(failure));
}

QString followFailureMessageKey(const std::exception_ptr& failure)
{
    const QString text = loweredText(failure);
    const bool auth = isFollowAuthFailure(failure);
    // The platform is read from the error text. A sign-in failure naming neither platform, or a
    // platform named without sign-in trouble, ends in the general key.
    if (auth && text.contains(u"instagram"_s))
        return u"followingWorkspace.followSignInInstagram"_s;
    if (auth && text.contains(u"tiktok"_s))
        return u"followingWorkspace.followSignInTiktok"_s;
    return u"followingWorkspace.followFailed"_s;
}

SourceFollowAttempt sourceFollowAttemptOf(const std::exception_ptr& failure)
{
    SourceFollowAttempt attempt;
    attempt.failure = failure;
    // On success the flag stays false and the key empty.
    if (failure) {
        attempt.authFailure = isFollowAuthFailure(failure);
        attempt.messageKey = followFailureMessageKey(failure);
    }
    return attempt;
}

} // namespace korvel
