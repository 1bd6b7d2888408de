#pragma once

#include <cstdlib>
#include <memory>

namespace korvel {

// An xcb reply or event, which xcb hands over to be freed with free().
struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <class T> using XcbReply = std::unique_ptr<T, XcbFree>;

} // namespace korvel
