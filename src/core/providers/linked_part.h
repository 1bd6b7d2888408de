#pragma once

#include <memory>

namespace korvel {

class ProviderRef;

// The production part of a port whose readers sit below the library that
// can build it. That library defines one constant of a subclass; the port's
// provider builds its default through `linked()`, so the running
// application needs no override and no include points up. A process that
// links no such library (a lower feature's own tests) finds none.
//
// A static library hands the linker only the objects something refers to:
// define the constant in a file the process links anyway, beside a provider
// it reads.
template <class Port>
class LinkedPart {
public:
    LinkedPart(const LinkedPart&) = delete;
    LinkedPart& operator=(const LinkedPart&) = delete;
    virtual ~LinkedPart()
    {
        if (s_linked == this)
            s_linked = nullptr;
    }

    virtual std::shared_ptr<Port> build(ProviderRef& ref) const = 0;

    // The part linked into this process, or null.
    static const LinkedPart* linked() { return s_linked; }

protected:
    LinkedPart() { s_linked = this; }

private:
    static inline const LinkedPart* s_linked = nullptr;
};

} // namespace korvel
