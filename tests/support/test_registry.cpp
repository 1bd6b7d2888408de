/*
 * The function-local static is constructed on first use, before any registrar appends.
 */
#include "support/test_registry.h"

namespace korvel::test {
std::vector<TestFactory>& registeredTests()
{
    static std::vector<TestFactory> tests;
    return tests;
}
} // namespace korvel::test
