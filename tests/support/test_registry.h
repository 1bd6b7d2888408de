#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace korvel::test {

using TestFactory = std::function<std::unique_ptr<QObject>()>;

// Every test class of an executable, in registration order.
std::vector<TestFactory>& registeredTests();

struct TestRegistrar {
    explicit TestRegistrar(TestFactory factory) { registeredTests().push_back(std::move(factory)); }
};

} // namespace korvel::test

// Registers a QObject test class to run in this area's test executable.
#define KORVEL_TEST_CLASS(Class)                                                                                   \
    static const ::korvel::test::TestRegistrar korvelTestRegistrar_##Class(                                       \
        [] { return std::unique_ptr<QObject>(new Class); })
