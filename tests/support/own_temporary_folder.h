#pragma once

#include <QString>

#include <functional>

namespace korvel::test {

// A function that names an empty folder of its own, removed when the last
// copy of the function goes: a default folder for code that may write into it
// or clean it, where the shared /tmp would put other programs' files at risk.
std::function<QString()> ownTemporaryFolder();

} // namespace korvel::test
