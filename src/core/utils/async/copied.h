#pragma once

#include <type_traits>

namespace korvel {

// `co_return m_value;` in a QCoro task binds a non-const lvalue to the
// promise's forwarding `return_value`, which moves from it: a member, a cache
// entry or anything else that outlives the coroutine is left empty for its
// next reader. Returning `copied(m_value)` hands the promise a temporary copy
// instead. Locals need none: they are moved from as they die anyway.
template <class T> std::decay_t<T> copied(const T& value) {
    return value;
}

} // namespace korvel
