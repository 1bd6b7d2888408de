/*
 * Covers the suggestions shown while typing and the list of recent searches. The suggestion
 * service is tested against a local HTTP server, from the query it sends to the way it reads
 * answers, errors and silence. The autocomplete notifier is tested with scripted answers and
 * hand-driven timers, so a test decides when the typing pause ends and which answer comes late.
 * The recent searches notifier runs over a store in memory that can refuse writes.
 */
#include "core/errors/app_exception.h"
#include "core/platform/timer_source.h"
#include "core/utils/format/recent_searches_service.h"
#include "core/utils/format/string_list_store.h"
#include "features/youtube_search/data/youtube_suggest_service.h"
#include "features/youtube_search/presentation/autocomplete_notifier.h"
#include "features/youtube_search/presentation/recent_searches_notifier.h"
#include "memory_list_store.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QCoroTimer>
#include <QNetworkAccessManager>
#include <QTest>
#include <httplib.h>

#include <future>
#include <mutex>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;
using korvel::test::MemoryListStore;

namespace {

// What the suggestion endpoint stand-in answers, and what it was asked.
struct SuggestEndpoint {
    test::LocalHttpServer server;
    // httplib runs the handler on a thread of its own, so the handler takes this lock before it
    // touches the fields below, and asked() takes it while the test polls.
    std::mutex lock;
    int status = 200;
    std::string body = R"(["cat",["cat videos","cats",42]])";
    std::vector<std::string> queries;
    // Ends the wait of a hanging request. A promise gives out its future only once, so an endpoint
    // with `hang` set can serve a single request.
    std::promise<void> release;
    bool hang = false;

    SuggestEndpoint() {
        server.server().Get("/complete/search",
                            [this](const httplib::Request& request, httplib::Response& response) {
                                std::unique_lock guard(lock);
                                queries.push_back(request.get_param_value("q"));
                                if (hang) {
                                    // The lock is let go before the wait; otherwise asked() would
                                    // block the test's thread for as long as the request hangs.
                                    guard.unlock();
                                    // The limit of ten seconds lets the handler end even if a test
                                    // fails before it sets `release`.
                                    release.get_future().wait_for(std::chrono::seconds(10));
                                    return;
                                }
                                response.status = status;
                                response.set_content(body, "application/json");
                            });
        server.start();
    }
    // `server` is the first member and would be destroyed last, after the lock and the queries its
    // handler uses, so it is stopped here while they still exist.
    ~SuggestEndpoint() { server.stop(); }
    QUrl origin() const { return QUrl(server.baseUrl()); }
    size_t asked() {
        std::lock_guard guard(lock);
        return queries.size();
    }
};

// Suggestions answered by the test: each text's answer waits until the test
// names it, so a late answer can be set against a newer text.
struct ScriptedSuggest {
    // Kept behind a shared pointer because both the function given to the notifier and a waiting
    // answer hold on to it, and either may outlast the ScriptedSuggest.
    struct Shared {
        QStringList asked;
        QStringList answered;
        QSet<QString> held;
        std::optional<QString> failure;
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();

    // Takes the shared state by value, so the coroutine keeps it alive across its waits. A held
    // text is looked at again every 5 ms.
    static QCoro::Task<Result<QStringList>> answer(std::shared_ptr<Shared> shared, QString text) {
        shared->asked.append(text);
        while (shared->held.contains(text)) {
            QTimer tick;
            tick.start(5);
            co_await qCoro(tick).waitForTimeout();
        }
        // Noted before the result is returned, so a test that sees the text here must still let
        // events run before the notifier has surely received the answer.
        shared->answered.append(text);
        if (shared->failure)
            co_return Result<QStringList>::failure(PlainException(*shared->failure));
        co_return Result<QStringList>::success({text + u" one"_s, text + u" two"_s});
    }
    AutocompleteNotifier::Suggest suggest() const {
        return [shared = shared](QString text) { return answer(shared, std::move(text)); };
    }
};

// Stores the outcome in the caller's optional, so a test can check that nothing has arrived yet
// while the request is still open. The service and the optional must both outlive the task.
QCoro::Task<> suggestionsInto(YouTubeSuggestService* service, QString text,
                              std::optional<Result<QStringList>>* result) {
    auto asking = service->getSuggestions(std::move(text));
    result->emplace(co_await std::move(asking));
}

QCoro::Task<std::shared_ptr<RecentSearchesService>>
readyService(std::shared_ptr<RecentSearchesService> service) {
    co_return service;
}

// The co_return is never reached, but it makes this function a coroutine. The exception is
// therefore kept in the task and thrown where the task is awaited, not where the function is
// called.
QCoro::Task<std::shared_ptr<RecentSearchesService>> missingService() {
    throw PlainException(u"preferences unreadable"_s);
    co_return std::shared_ptr<RecentSearchesService>();
}

} // namespace

class YouTubeSuggestTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty error text marks a row that must succeed. Otherwise it is a part of the message to
    // look for, and `expected` isn't compared.
    void answersBecomeSuggestions_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("error");
        // The 42 in the list becomes the text "42" and isn't skipped.
        QTest::newRow("texts and a number") << 200 << QByteArray(R"(["cat",["cat videos","cats",42]])")
                                            << QStringList{u"cat videos"_s, u"cats"_s, u"42"_s} << QString();
        // A valid array without a second element counts as an answer with no suggestions, unlike
        // the object below, which is an error.
        QTest::newRow("no list") << 200 << QByteArray(R"(["cat"])") << QStringList() << QString();
        QTest::newRow("empty texts dropped")
            << 200 << QByteArray(R"(["cat",["","cats"]])") << QStringList{u"cats"_s} << QString();
        QTest::newRow("an object") << 200 << QByteArray(R"({"cat":1})") << QStringList()
                                   << u"not a JSON array"_s;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QStringList() << u"Failed to fetch"_s;
        // The bytes ff and fe never occur in valid UTF-8, so the answer must be rejected and not
        // shown with replacement characters.
        QTest::newRow("invalid UTF-8")
            << 200 << QByteArray("[\"c\",[\"\xff\xfe\"]]") << QStringList() << u"Failed to fetch"_s;
        QTest::newRow("server error") << 503 << QByteArray("[]") << QStringList() << u"HTTP 503"_s;
        // Sixteen bytes over the limit, with status 200, so it is not the status that makes the
        // request fail.
        QTest::newRow("too large") << 200 << QByteArray(YouTubeSuggestService::kMaxAnswerBytes + 16, ' ')
                                   << QStringList() << u"Failed to fetch"_s;
    }
    void answersBecomeSuggestions() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, expected);
        QFETCH(QString, error);
        SuggestEndpoint endpoint;
        endpoint.status = status;
        endpoint.body = body.toStdString();
        QNetworkAccessManager client;
        YouTubeSuggestService service(client, std::make_shared<QtTimerSource>(), endpoint.origin());

        const Result<QStringList> result = test::waitTask(service.getSuggestions(u"  cat "_s));

        QCOMPARE(endpoint.asked(), size_t(1));
        // The spaces around "cat" are removed before the text is sent.
        QCOMPARE(endpoint.queries.front(), std::string("cat"));
        if (error.isEmpty()) {
            QVERIFY2(result.isSuccess(), qPrintable(errorText(result.exceptionOrNull())));
            QCOMPARE(result.dataOrThrow(), expected);
        } else {
            QVERIFY(!result.isSuccess());
            QVERIFY2(errorText(result.exceptionOrNull()).contains(error),
                     qPrintable(errorText(result.exceptionOrNull())));
        }
    }

    // The typed text is one query value, whatever it holds: it can't add
    // parameters of its own or end the query early.
    void theTypedTextStaysOneValue() {
        SuggestEndpoint endpoint;
        QNetworkAccessManager client;
        YouTubeSuggestService service(client, std::make_shared<QtTimerSource>(), endpoint.origin());
        // Unescaped, the & would start another parameter, the # would cut the address short, and
        // the + would be read back as a space. The %25 must come back as typed, not as a lone
        // percent sign.
        const QString typed = u"a&client=other#x %25 +é/?"_s;

        QVERIFY(test::waitTask(service.getSuggestions(typed)).isSuccess());

        QCOMPARE(QString::fromStdString(endpoint.queries.front()), typed);
    }

    // A text of only spaces and tabs is a success with an empty list, and the server is never
    // contacted.
    void blankTextAsksNothing() {
        SuggestEndpoint endpoint;
        QNetworkAccessManager client;
        YouTubeSuggestService service(client, std::make_shared<QtTimerSource>(), endpoint.origin());

        const Result<QStringList> result = test::waitTask(service.getSuggestions(u" \t "_s));

        QVERIFY(result.isSuccess());
        QVERIFY(result.dataOrThrow().isEmpty());
        QCOMPARE(endpoint.asked(), size_t(0));
    }

    void aSilentServerTimesOut() {
        SuggestEndpoint endpoint;
        endpoint.hang = true;
        QNetworkAccessManager client;
        // With a hand-driven timer source the timeout passes when the test says so, not after a
        // real wait.
        auto timers = std::make_shared<test::ManualTimerSource>(std::make_shared<test::ManualClock>());
        YouTubeSuggestService service(client, timers, endpoint.origin());
        std::optional<Result<QStringList>> result;
        QCoro::Task<> running = suggestionsInto(&service, u"cat"_s, &result);

        // The request must have reached the server before time moves on, so that what ends it is
        // the timeout and not a failure to connect.
        QTRY_COMPARE(endpoint.asked(), size_t(1));
        QVERIFY(!result);
        timers->advance(YouTubeSuggestService::kTimeout);
        QTRY_VERIFY(result.has_value());
        // Lets the hanging handler return now, so stopping the server at the end of the test
        // needn't wait out its ten seconds.
        endpoint.release.set_value();

        QVERIFY(!result->isSuccess());
        QVERIFY(errorText(result->exceptionOrNull()).contains(u"timeout"_s));
    }

    // Each new text restarts the pause, so the two gaps of 200 ms don't add up to a request and
    // only the last text is asked for.
    void typingAsksOnceItPauses() {
        ScriptedSuggest scripted;
        auto timers = std::make_shared<test::ManualTimerSource>(std::make_shared<test::ManualClock>());
        AutocompleteNotifier notifier(scripted.suggest(), timers);

        notifier.fetchSuggestions(u"c"_s);
        timers->advance(std::chrono::milliseconds(200));
        notifier.fetchSuggestions(u"ca"_s);
        timers->advance(std::chrono::milliseconds(200));
        notifier.fetchSuggestions(u" cat "_s);
        // The loading flag and the trimmed text are set at once, before the pause has ended and
        // before anything is asked.
        QVERIFY(notifier.state().isLoading);
        QCOMPARE(notifier.state().currentQuery, u"cat"_s);
        timers->advance(AutocompleteNotifier::kDebounce);

        QTRY_VERIFY(!notifier.state().isLoading);
        QCOMPARE(scripted.shared->asked, QStringList{u"cat"_s});
        QCOMPARE(notifier.state().suggestions, (QStringList{u"cat one"_s, u"cat two"_s}));
        QVERIFY(!notifier.state().error);
    }

    // The answer for "ca" is held until "cat" has been answered and shown. When it finally comes,
    // it must not replace the newer suggestions.
    void aLateAnswerForAnOlderTextIsDropped() {
        ScriptedSuggest scripted;
        scripted.shared->held.insert(u"ca"_s);
        auto timers = std::make_shared<test::ManualTimerSource>(std::make_shared<test::ManualClock>());
        AutocompleteNotifier notifier(scripted.suggest(), timers);

        notifier.fetchSuggestions(u"ca"_s);
        timers->advance(AutocompleteNotifier::kDebounce);
        QTRY_COMPARE(scripted.shared->asked, QStringList{u"ca"_s});
        notifier.fetchSuggestions(u"cat"_s);
        timers->advance(AutocompleteNotifier::kDebounce);
        QTRY_VERIFY(!notifier.state().isLoading);
        scripted.shared->held.clear();
        QTRY_VERIFY(scripted.shared->answered.contains(u"ca"_s));
        // `answered` is filled just before the result is handed over, so one more round of events
        // gives the late answer its chance to do harm before the state is compared.
        QCoreApplication::processEvents();

        QCOMPARE(notifier.state().currentQuery, u"cat"_s);
        QCOMPARE(notifier.state().suggestions, (QStringList{u"cat one"_s, u"cat two"_s}));
    }

    void clearingEndsWhatWasAsked_data() {
        QTest::addColumn<bool>("blankText");
        QTest::newRow("clear") << false;
        QTest::newRow("blank text") << true;
    }
    // Clearing, or typing only spaces, comes while the pause is still running. It must cancel the
    // waiting request as well as reset the state.
    void clearingEndsWhatWasAsked() {
        QFETCH(bool, blankText);
        ScriptedSuggest scripted;
        auto timers = std::make_shared<test::ManualTimerSource>(std::make_shared<test::ManualClock>());
        AutocompleteNotifier notifier(scripted.suggest(), timers);

        notifier.fetchSuggestions(u"cat"_s);
        if (blankText)
            notifier.fetchSuggestions(u"   "_s);
        else
            notifier.clear();
        // Moves past the moment when the request for "cat" would have gone out, which proves it
        // was cancelled and not merely still waiting.
        timers->advance(AutocompleteNotifier::kDebounce);
        QCoreApplication::processEvents();

        QCOMPARE(notifier.state(), AutocompleteState{});
        QVERIFY(scripted.shared->asked.isEmpty());
    }

    void aFailedAnswerShowsItsError() {
        ScriptedSuggest scripted;
        scripted.shared->failure = u"Failed to fetch suggestions: HTTP 500"_s;
        auto timers = std::make_shared<test::ManualTimerSource>(std::make_shared<test::ManualClock>());
        AutocompleteNotifier notifier(scripted.suggest(), timers);

        notifier.fetchSuggestions(u"cat"_s);
        timers->advance(AutocompleteNotifier::kDebounce);

        QTRY_VERIFY(!notifier.state().isLoading);
        QVERIFY(notifier.state().suggestions.isEmpty());
        // Looks for a part of the message, since the error text may carry a prefix;
        // aFailedPageKeepsWhatWasFound shows one for the same kind of exception.
        QVERIFY2(notifier.state().error &&
                     notifier.state().error->contains(u"Failed to fetch suggestions: HTTP 500"_s),
                 qPrintable(notifier.state().error.value_or(u"none"_s)));
    }

    void recentSearchesKeepTheNewestFirst() {
        auto store = std::make_shared<MemoryListStore>();
        auto service = std::make_shared<RecentSearchesService>(store);
        int asked = 0;
        // Counts how often the notifier asks for its service. `asked` is captured by reference, so
        // it has to be declared before the notifier.
        RecentSearchesNotifier notifier([service, &asked] {
            ++asked;
            return readyService(service);
        });
        QVERIFY(notifier.state().isLoading);

        test::waitTask(notifier.load());
        QCOMPARE(notifier.state(), (RecentSearchesState{false, {}, std::nullopt}));
        // Adds term 0 to term 16. With a limit of 15 the two oldest, term 0 and term 1, fall off
        // the end.
        for (int i = 0; i < 17; ++i)
            test::waitTask(notifier.addSearch(u"term %1"_s.arg(i)));
        // Already in the list, so once trimmed it moves to the front and isn't added twice: the
        // size stays 15 and term 16 becomes second. The blank text after it changes nothing.
        test::waitTask(notifier.addSearch(u" term 10 "_s));
        test::waitTask(notifier.addSearch(u"   "_s));

        const QStringList terms = notifier.state().terms;
        QCOMPARE(terms.size(), 15);
        QCOMPARE(terms.first(), u"term 10"_s);
        QCOMPARE(terms.at(1), u"term 16"_s);
        QCOMPARE(terms.count(u"term 10"_s), 1);
        QVERIFY(!terms.contains(u"term 1"_s));

        test::waitTask(notifier.removeSearch(u"term 16"_s));
        QVERIFY(!notifier.state().terms.contains(u"term 16"_s));
        test::waitTask(notifier.clearAll());
        QCOMPARE(notifier.state(), (RecentSearchesState{false, {}, std::nullopt}));
        // The service found first is kept for every later change.
        QCOMPARE(asked, 1);
    }

    // Covers two places of failure: the service exists but its store refuses the write, or the
    // service itself can't be had.
    void recentSearchFailuresShowTheirError_data() {
        QTest::addColumn<bool>("serviceMissing");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused write") << false << u"disk full"_s;
        QTest::newRow("no service") << true << u"preferences unreadable"_s;
    }
    void recentSearchFailuresShowTheirError() {
        QFETCH(bool, serviceMissing);
        QFETCH(QString, error);
        auto store = std::make_shared<MemoryListStore>();
        store->refuseWrites = true;
        auto service = std::make_shared<RecentSearchesService>(store);
        RecentSearchesNotifier notifier(
            [service, serviceMissing] { return serviceMissing ? missingService() : readyService(service); });

        // Called without load() first, so this one call both fetches the service and writes.
        // Either failure must end the loading state, and a term that wasn't stored must not be
        // listed.
        test::waitTask(notifier.addSearch(u"cat"_s));

        QVERIFY(!notifier.state().isLoading);
        QVERIFY(notifier.state().terms.isEmpty());
        QVERIFY2(notifier.state().error && notifier.state().error->contains(error),
                 qPrintable(notifier.state().error.value_or(QString())));
    }
};

// The class is declared in a .cpp file, so the code that moc generates for Q_OBJECT has to be
// included here, after the class is complete.
KORVEL_TEST_CLASS(YouTubeSuggestTest);
#include "tst_youtube_suggest.moc"
