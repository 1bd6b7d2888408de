/*
 * Checks Result, the helpers that turn a failing action into one, and the messages made from
 * errors. A failed Result holds its error as an exception pointer: dataOrThrow throws it again
 * with its type intact, exceptionOrNull hands it out and errorAs copies it if the type fits.
 * runCatchingSync and runCatching take an action and call it themselves, while caught takes a task
 * that already exists. The asynchronous cases are run to their end with waitTask or QCoro::waitFor
 * before anything is compared.
 */
#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <qcorotask.h>
#include <qcorotimer.h>
#include <stdexcept>

using namespace korvel;
using korvel::test::waitTask;

namespace {
// Returns the key in angle brackets in place of a translation, so the expected text shows which
// key was looked up.
QString lookup(const QString& key) { return QStringLiteral("<") + key + QStringLiteral(">"); }

// A standard exception outside the AppException family. Its text carries a type prefix that
// readableMessage has to remove.
struct CustomError : std::exception {
    const char* what() const noexcept override { return "FormatException: bad input"; }
};
} // namespace

class ResultTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textForms()
    {
        QCOMPARE(Result<int>::success(3).toString(), QStringLiteral("Result<int>.success(data: 3)"));
        // The printed type names are not the C++ ones: a QList of QString appears as List<String>,
        // and its texts stand without quotes.
        QCOMPARE(Result<QList<QString>>::success({QStringLiteral("a"), QStringLiteral("b")}).toString(),
                 QStringLiteral("Result<List<String>>.success(data: [a, b])"));
        const auto failure = Result<int>::failure(AppException::permission(QStringLiteral("no"), QStringLiteral("/x")));
        QCOMPARE(failure.toString(),
                 QStringLiteral("Result<int>.failure(exception: AppException.permission(message: no, resource: /x))"));
    }

    void equalityIsDeepAndOrdered()
    {
        using L = QList<int>;
        QVERIFY(Result<L>::success(L{1, 2}) == Result<L>::success(L{1, 2}));
        // The same elements in another order are not equal.
        QVERIFY(!(Result<L>::success(L{1, 2}) == Result<L>::success(L{2, 1})));
        // The data type counts too: an int 1 and a double 1.0 make unequal results although the
        // numbers compare equal.
        QVERIFY(!(Result<int>::success(1) == Result<double>::success(1.0)));
        QVERIFY(!(Result<int>::success(1) == Result<int>::failure(AppException::network(QStringLiteral("x")))));
        // The two errors are built separately, so they can only match by message, status code and
        // data, not by sharing one pointer.
        QVERIFY(Result<int>::failure(AppException::network(QStringLiteral("x"), 500, Json{{"a", 1}}))
                == Result<int>::failure(AppException::network(QStringLiteral("x"), 500, Json{{"a", 1}})));
    }

    void dataOrThrowRethrowsTheSameException()
    {
        const auto error = AppException::network(QStringLiteral("offline"), 503);
        const auto result = Result<int>::failure(error);
        QVERIFY(result.isFailure());
        QVERIFY(!result.dataOrNull());
        try {
            result.dataOrThrow();
            QFAIL("no throw");
        } catch (const AppException& thrown) {
            // Compared by value, so message and status code must both survive the throw.
            QCOMPARE(thrown, error);
        }
        // fold calls only the branch that applies: 4 goes to the first and gives 8, while a
        // failure would have given -1.
        QCOMPARE(Result<int>::success(4).fold([](int v) { return v * 2; }, [](auto) { return -1; }), 8);
    }

    // A temporary result hands its data over, so a loop over it outlives it;
    // a kept result still lends its data.
    void aTemporaryResultHandsItsDataOver()
    {
        using Rows = Result<QStringList>;
        // Checked at compile time: called on a temporary, dataOrThrow returns the list by value;
        // called on a named result, it returns a reference with matching constness.
        static_assert(std::is_same_v<decltype(Rows::success({}).dataOrThrow()), QStringList>);
        static_assert(std::is_same_v<decltype(std::declval<Rows&>().dataOrThrow()), QStringList&>);
        static_assert(std::is_same_v<decltype(std::declval<const Rows&>().dataOrThrow()), const QStringList&>);
        QStringList seen;
        // Before C++23 the temporary Result dies before the loop body runs, and only the value
        // that dataOrThrow returns is kept alive. A returned reference would dangle here.
        for (const QString& row : Rows::success({QStringLiteral("a"), QStringLiteral("b")}).dataOrThrow())
            seen << row;
        QCOMPARE(seen, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY_THROWS_EXCEPTION(AppException, Rows::failure(AppException::network(QStringLiteral("x"))).dataOrThrow());
    }

    // A result without data or error still counts as a failure and carries a real exception, so
    // callers need no third case.
    void defaultResultIsADefinedFailure()
    {
        const Result<int> empty;
        QVERIFY(empty.isFailure());
        QVERIFY(empty.exceptionOrNull());
        QVERIFY_THROWS_EXCEPTION(PlainException, empty.dataOrThrow());
        QCOMPARE(empty, Result<int>());
        // A null pointer passed as the error is replaced, because rethrowing a null exception
        // pointer is undefined behaviour.
        QVERIFY(Result<int>::failure(std::exception_ptr()).exceptionOrNull());
        QVERIFY(empty.toString().contains(QStringLiteral("Result has no value")));
    }

    void runCatchingWrapsThrownValues()
    {
        // A thrown QString is no exception type, so it is wrapped in a PlainException with the
        // text as its message.
        const auto plain = runCatchingSync([]() -> int { throw QStringLiteral("boom"); });
        QVERIFY(plain.isFailure());
        try {
            std::rethrow_exception(plain.exceptionOrNull());
        } catch (const PlainException& e) {
            QCOMPARE(e.message(), QStringLiteral("boom"));
        }
        // An action without a return value succeeds with std::monostate, so it can be compared
        // like other results.
        QCOMPARE(runCatchingSync([] {}), Caught<void>::success(std::monostate{}));
        // A standard exception is kept as it is and not wrapped.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 runCatchingSync([] { throw std::runtime_error("rename"); }).dataOrThrow());
    }

    // However the action fails, at once, in its task or after a wait, the
    // result holds the error; the action's captures live until its task ends.
    void runCatchingHoldsEveryFailureOfTheAction()
    {
        // This lambda has no co_return or co_await and so is an ordinary function: it throws
        // before any task exists, and runCatching must guard the call itself as well as the wait.
        const auto atOnce = waitTask(runCatching<int>([]() -> QCoro::Task<int> {
            throw AppException::storage(QStringLiteral("before the task"));
        }));
        QVERIFY_THROWS_EXCEPTION(AppException, atOnce.dataOrThrow());

        const auto inTheTask = waitTask(runCatching<int>([]() -> QCoro::Task<int> {
            // The unreachable co_return below makes the lambda a coroutine, so this throw happens
            // inside the task.
            throw AppException::storage(QStringLiteral("disk"));
            co_return 1;
        }));
        QVERIFY_THROWS_EXCEPTION(AppException, inTheTask.dataOrThrow());

        const auto afterAWait = waitTask(runCatching<void>([]() -> QCoro::Task<> {
            // Even a wait of zero suspends the task, so the error arises after control has gone
            // back to the event loop.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            throw std::runtime_error("after the wait");
        }));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, afterAWait.dataOrThrow());

        // A coroutine reaches its captures through the lambda object, which its frame does not
        // hold. The lambda here is a temporary, so runCatching has to keep it alive until the task
        // has read held after the wait.
        const auto value = waitTask(runCatching<int>([held = std::make_shared<int>(5)]() -> QCoro::Task<int> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            co_return *held;
        }));
        QCOMPARE(value.dataOrThrow(), 5);
    }

    // A failure keeps the thrown type, so a caller can tell a storage error
    // from a constraint; a task without a value succeeds with std::monostate.
    void caughtHandsOnTheValueOrTheError()
    {
        auto failing = []() -> QCoro::Task<int> {
            throw AppException::storage(QStringLiteral("disk"));
            co_return 1;
        };
        // caught receives the task itself, so the lambda has already been called by then.
        const Caught<int> failed = QCoro::waitFor(caught(failing()));
        QVERIFY_THROWS_EXCEPTION(AppException, failed.dataOrThrow());

        auto silent = []() -> QCoro::Task<void> { co_return; };
        QCOMPARE(QCoro::waitFor(caught(silent())), Caught<void>::success(std::monostate{}));

        // A thrown text becomes a PlainException on this path too, as with runCatchingSync.
        auto throwsText = []() -> QCoro::Task<void> {
            throw QStringLiteral("no exception");
            co_return;
        };
        const Caught<void> plain = QCoro::waitFor(caught(throwsText()));
        QVERIFY_THROWS_EXCEPTION(PlainException, plain.dataOrThrow());
    }

    // A caller reads the fields of the error it expects and lets others pass.
    void errorAsCopiesTheExpectedErrorOnly()
    {
        const std::exception_ptr storage = std::make_exception_ptr(AppException::storage(QStringLiteral("disk")));
        const std::optional<AppException> read = errorAs<AppException>(storage);
        QVERIFY(read);
        QCOMPARE(read->message(), QStringLiteral("disk"));
        // Asking for a base class matches as well, while an unrelated type gives an empty
        // optional.
        QVERIFY(errorAs<std::exception>(storage));
        QVERIFY(!errorAs<CustomError>(storage));
        QVERIFY(!errorAs<AppException>(std::make_exception_ptr(CustomError())));
        // A null pointer means no error and is answered with an empty optional, not rethrown.
        QVERIFY(!errorAs<AppException>(nullptr));
    }

    void appExceptionTextForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Parts that were not given print as null, and JSON data prints without quotes, as {k: v}.
        QTest::newRow("network") << AppException::network(QStringLiteral("m"), 404, Json{{"k", "v"}}).toString()
                                 << "AppException.network(message: m, statusCode: 404, data: {k: v})";
        QTest::newRow("download") << AppException::download(QStringLiteral("m")).toString()
                                  << "AppException.download(message: m, url: null, data: null)";
        QTest::newRow("storage") << AppException::storage(QStringLiteral("m"), QStringLiteral("/p")).toString()
                                 << "AppException.storage(message: m, path: /p, data: null)";
        QTest::newRow("validation")
            << AppException::validation(QStringLiteral("m"), ValidationErrors{{QStringLiteral("url"), QStringLiteral("bad")}})
                   .toString()
            << "AppException.validation(message: m, errors: {url: bad})";
    }
    void appExceptionTextForms()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void readableMessages()
    {
        // An AppException shows its own message, without the kind or the other fields.
        QCOMPARE(AppExceptionX::readableMessage(AppException::download(QStringLiteral("gone")), lookup),
                 QStringLiteral("gone"));
        // The text "FormatException: bad input" loses its prefix.
        QCOMPARE(AppExceptionX::readableMessage(CustomError(), lookup), QStringLiteral("bad input"));
        QCOMPARE(AppExceptionX::readableMessage(ProcessWorkAdmissionClosed(), lookup),
                 QStringLiteral("<downloads.startHeldForUpdate>"));
        QCOMPARE(AppExceptionX::readableMessage(ProcessStartException(QStringLiteral("not found")), lookup),
                 QStringLiteral("not found"));
        // A text of the form "Instance of 'X'" tells the reader nothing, so the general message
        // takes its place.
        QCOMPARE(AppExceptionX::readableMessage(PlainException(QStringLiteral("Instance of 'X'")), lookup),
                 QStringLiteral("<errors.unexpectedError>"));
        // A thrown int has no text at all and ends in the same general message.
        QCOMPARE(AppExceptionX::readableMessage(std::make_exception_ptr(42), lookup),
                 QStringLiteral("<errors.unexpectedError>"));
    }

    void heldForUpdate()
    {
        const auto held = AppExceptionX::heldForUpdate(lookup);
        QVERIFY(AppExceptionX::isHeldForUpdate(held));
        QCOMPARE(held.message(), QStringLiteral("<downloads.startHeldForUpdate>"));
        // The code in the data is not enough: a storage error that carries it does not count as
        // held.
        QVERIFY(!AppExceptionX::isHeldForUpdate(
            AppException::storage(QStringLiteral("x"), std::nullopt, Json(kHeldForUpdateCode))));
    }
};

KORVEL_TEST_CLASS(ResultTest);
#include "tst_result.moc"
