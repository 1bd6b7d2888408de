/*
 * Compares captured exceptions and prepares the ones a failed Result holds, so that a failure made
 * from a caught value carries a std::exception.
 */
#include "core/errors/result.h"

namespace korvel {

bool exceptionsEqual(const std::exception_ptr& a, const std::exception_ptr& b)
{
    // Also covers two null pointers.
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    // Copies the error out, so it can be compared after the catch block ends.
    auto asApp = [](const std::exception_ptr& p) -> std::optional<AppException> {
        try {
            std::rethrow_exception(p);
        } catch (const AppException& e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    };
    const auto left = asApp(a);
    const auto right = asApp(b);
    return left && right && *left == *right;
}

namespace detail {

std::exception_ptr emptyResultException()
{
    // One shared object, so that two empty results still compare equal.
    static const std::exception_ptr empty = std::make_exception_ptr(PlainException(QStringLiteral("Result has no value")));
    return empty;
}

std::exception_ptr captureCurrentAsException()
{
    try {
        // Rethrows the exception being handled, so call this only inside a catch block; elsewhere
        // a bare throw terminates the program.
        throw;
    } catch (const std::exception&) {
        return std::current_exception();
    } catch (...) {
        return std::make_exception_ptr(PlainException(errorText(std::current_exception())));
    }
}

} // namespace detail
} // namespace korvel
