#pragma once

#include <exception>
#include <optional>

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

// A copy of a captured error that is an E (sliced to E when it derives from
// one), so its fields can be read outside a catch block; none otherwise.
template <class E>
std::optional<E> errorAs(const std::exception_ptr& error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const E& e) {
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace korvel
