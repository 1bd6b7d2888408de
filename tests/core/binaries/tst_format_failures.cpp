#include "core/binaries/tool_errors.h"
#include "core/network/network_exceptions.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

QCoro::Task<> failWithCatalogText()
{
    throw FormatException(u"Catalog entry has no sha256"_s);
    co_return;
}

QCoro::Task<> failWithProxyText()
{
    throw TextFormatException(u"invalid_proxy_url"_s);
    co_return;
}

} // namespace

// The catalog's format failure and the one of text forms (proxy addresses,
// panic reports) must be two differently named classes: under one name the
// linker keeps one class's inline members for both, and a catalog failure
// carried out of a coroutine is destroyed as the other class (a double free).
// This program holds both, and each keeps its own type and message.
class FormatFailuresTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The tool manager's refused operation is not the downloads' StateError.
    void aRefusedToolOperationKeepsItsOwnType()
    {
        const std::exception_ptr refused = std::make_exception_ptr(ToolStateError(u"closed during the check"_s));
        QCOMPARE(describeError(refused), u"Bad state: closed during the check"_s);
    }

    void eachFailureKeepsItsOwnTypeAndMessage()
    {
        const std::exception_ptr catalog = failureOf(failWithCatalogText());
        const std::exception_ptr proxy = failureOf(failWithProxyText());
        try {
            std::rethrow_exception(catalog);
        } catch (const FormatException& e) {
            QCOMPARE(e.message(), u"Catalog entry has no sha256"_s);
            QCOMPARE(describeError(std::current_exception()), u"FormatException: Catalog entry has no sha256"_s);
        } catch (...) {
            QFAIL("the catalog failure changed type");
        }
        try {
            std::rethrow_exception(proxy);
        } catch (const TextFormatException& e) {
            QCOMPARE(e.message(), u"invalid_proxy_url"_s);
            QCOMPARE(QString::fromUtf8(e.what()), u"FormatException: invalid_proxy_url"_s);
        } catch (...) {
            QFAIL("the proxy failure changed type");
        }
    }
};

KORVEL_TEST_CLASS(FormatFailuresTest);

#include "tst_format_failures.moc"
