#pragma once

#include <QString>
#include <optional>

namespace korvel::test {

// Stored names of enum values, so that QCOMPARE prints what differs.
template <class E>
QString named(const E& value) {
    return toString(value);
}
template <class E>
QString named(const std::optional<E>& value) {
    return value ? toString(*value) : QStringLiteral("none");
}

} // namespace korvel::test
