/*
 * Hands out one QTemporaryDir's path through a closure, holding it by shared_ptr because
 * std::function needs a copyable capture.
 */
#include "support/own_temporary_folder.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace korvel::test {

std::function<QString()> ownTemporaryFolder()
{
    auto folder = std::make_shared<QTemporaryDir>();
    if (!folder->isValid())
        QTest::qFail("no temporary folder could be made", __FILE__, __LINE__);
    return [folder] { return folder->path(); };
}

} // namespace korvel::test
