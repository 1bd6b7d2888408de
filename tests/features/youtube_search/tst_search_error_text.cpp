/*
 * Checks that searchErrorText() strips exception type names from a failure's text and leaves
 * ordinary wording untouched. Some rows build their input through the real errorText() chain,
 * others spell it out.
 */
#include "core/errors/app_exception.h"
#include "features/youtube_search/presentation/search_error_text.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

// The text a failed search leaves in the search state: the repository's
// context over the cause's own text, each as its exception prints it.
QString failedSearchText(const std::exception_ptr& cause) {
    // The cause is turned into text first and then wrapped, so a type name may stand in the middle
    // of the result, after "Search failed: ", as well as at its start.
    return errorText(std::make_exception_ptr(PlainException(u"Search failed: "_s + errorText(cause))));
}

} // namespace

class SearchErrorTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSearchFailureReadsWithoutTypeNames_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a tool that could not start")
            << failedSearchText(std::make_exception_ptr(ProcessStartException(u"yt-dlp binary not found"_s)))
            << u"Search failed: yt-dlp binary not found"_s;
        QTest::newRow("a plain cause") << failedSearchText(std::make_exception_ptr(PlainException(u"timed out"_s)))
                                       << u"Search failed: timed out"_s;
        // Removing one name would leave "ProcessException: gone", so stripping has to go on until
        // none leads.
        QTest::newRow("type names in a row") << u"Exception: ProcessException: gone"_s << u"gone"_s;
        QTest::newRow("no type name") << u"Search failed: HTTP Error 429"_s << u"Search failed: HTTP Error 429"_s;
        // Here the name follows ordinary words of the same sentence, so it belongs to the message
        // and stays.
        QTest::newRow("a word ending so inside a sentence")
            << u"The site said NoSuchException: happens"_s << u"The site said NoSuchException: happens"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void aSearchFailureReadsWithoutTypeNames() {
        QFETCH(QString, error);
        QFETCH(QString, shown);
        QCOMPARE(searchErrorText(error), shown);
    }
};

KORVEL_TEST_CLASS(SearchErrorTextTest);
#include "tst_search_error_text.moc"
