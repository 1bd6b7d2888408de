#pragma once

#include <exception>

namespace korvel {

// Whether a captured error is an E (or derives from one); no error is none.
template <class E>
bool errorIs(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace korvel
