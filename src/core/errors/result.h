#pragma once

#include "core/errors/app_exception.h"
#include "core/errors/type_name.h"
#include "core/utils/async/hook_task.h"

#include <QCoroTask>
#include <concepts>
#include <exception>
#include <functional>
#include <type_traits>
#include <variant>

namespace korvel {

namespace detail {
// The error of a result that was never given a value: "Result has no value".
std::exception_ptr emptyResultException();
}

// Equal when they are the same object, or equal application errors.
bool exceptionsEqual(const std::exception_ptr& a, const std::exception_ptr& b);

// Success with data, or failure with the exception that stopped the work.
template <class T>
class Result {
public:
    // Coroutine tasks need a default: a failure that says it never got a value,
    // so every accessor stays defined on it.
    Result()
        : m_value(std::in_place_index<1>, detail::emptyResultException())
    {
    }
    static Result success(T data) { return Result(std::in_place_index<0>, std::move(data)); }
    // A failure always carries an exception; a null one is replaced.
    static Result failure(std::exception_ptr exception)
    {
        return Result(std::in_place_index<1>, exception ? std::move(exception) : detail::emptyResultException());
    }
    template <class E>
        requires std::derived_from<std::decay_t<E>, std::exception>
    static Result failure(E&& exception)
    {
        return failure(std::make_exception_ptr(std::forward<E>(exception)));
    }

    bool isSuccess() const { return m_value.index() == 0; }
    bool isFailure() const { return m_value.index() == 1; }

    std::optional<T> dataOrNull() const
    {
        return isSuccess() ? std::optional<T>(std::get<0>(m_value)) : std::nullopt;
    }
    std::exception_ptr exceptionOrNull() const { return isFailure() ? std::get<1>(m_value) : nullptr; }

    // The data of a success; a failure throws its own exception object. A
    // temporary result hands its data over by value, so nothing refers into
    // it once it is gone.
    const T& dataOrThrow() const&
    {
        throwIfFailure();
        return std::get<0>(m_value);
    }
    T& dataOrThrow() &
    {
        throwIfFailure();
        return std::get<0>(m_value);
    }
    T dataOrThrow() &&
    {
        throwIfFailure();
        return std::get<0>(std::move(m_value));
    }

    template <class OnSuccess, class OnFailure>
    auto when(OnSuccess&& onSuccess, OnFailure&& onFailure) const
    {
        if (isSuccess())
            return onSuccess(std::get<0>(m_value));
        return onFailure(std::get<1>(m_value));
    }

    template <class OnSuccess, class OnFailure>
    auto fold(OnSuccess&& onSuccess, OnFailure&& onFailure) const
    {
        return when(std::forward<OnSuccess>(onSuccess), std::forward<OnFailure>(onFailure));
    }

    QString toString() const
    {
        const QString prefix = QStringLiteral("Result<") + TypeName<T>::get() + QStringLiteral(">.");
        if (isSuccess())
            return prefix + QStringLiteral("success(data: ") + describeValue(std::get<0>(m_value)) + QLatin1Char(')');
        return prefix + QStringLiteral("failure(exception: ") + errorText(std::get<1>(m_value)) + QLatin1Char(')');
    }

    bool operator==(const Result& other) const
    {
        if (m_value.index() != other.m_value.index())
            return false;
        if (isSuccess())
            return std::get<0>(m_value) == std::get<0>(other.m_value);
        return exceptionsEqual(std::get<1>(m_value), std::get<1>(other.m_value));
    }

    // Results of different data types are never equal.
    template <class U>
    bool operator==(const Result<U>&) const
    {
        return false;
    }

private:
    void throwIfFailure() const
    {
        if (isFailure())
            std::rethrow_exception(std::get<1>(m_value));
    }

    template <size_t I, class V>
    Result(std::in_place_index_t<I> index, V&& value)
        : m_value(index, std::forward<V>(value))
    {
    }

    std::variant<T, std::exception_ptr> m_value;
};

namespace detail {
std::exception_ptr captureCurrentAsException();
}

namespace detail {
template <class T> struct CaughtValue {
    using type = T;
};
// A result can hold std::monostate although a task cannot.
template <> struct CaughtValue<void> {
    using type = std::monostate;
};
// What awaiting an A gives: a task's value, or an awaiter's await_resume().
template <class A> struct AwaitedValue {
    using type = std::decay_t<decltype(std::declval<A&>().await_resume())>;
};
template <class T> struct AwaitedValue<QCoro::Task<T>> {
    using type = T;
};
} // namespace detail

template <class T> using Caught = Result<typename detail::CaughtValue<T>::type>;
template <class A> using CaughtOf = Caught<typename detail::AwaitedValue<A>::type>;

// Runs the action; a thrown value becomes a failure. Values that are not
// exceptions become a PlainException carrying their text; an action without
// a value succeeds with std::monostate.
template <class F>
auto runCatchingSync(F&& action) -> Caught<std::invoke_result_t<F>>
{
    using R = Caught<std::invoke_result_t<F>>;
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
            action();
            return R::success(std::monostate{});
        } else {
            return R::success(action());
        }
    } catch (...) {
        return R::failure(detail::captureCurrentAsException());
    }
}

// Awaits a task (or any awaiter) and hands on its value or what it threw, so
// the caller can act on a failure with further awaits, which a catch block
// cannot hold. Work without a value succeeds with std::monostate. Exceptions
// keep their type; a thrown value that is no exception becomes a
// PlainException carrying its text.
template <class A>
QCoro::Task<CaughtOf<A>> caught(A awaitable)
{
    using R = CaughtOf<A>;
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<typename detail::AwaitedValue<A>::type>) {
            co_await std::move(awaitable);
            co_return R::success(std::monostate{});
        } else {
            co_return R::success(co_await std::move(awaitable));
        }
    } catch (...) {
        failure = detail::captureCurrentAsException();
    }
    co_return R::failure(failure);
}

// caught() over the task the action starts; the action lives until it ends.
// The action starts inside a task of its own, so one that throws before it
// hands out its task fails the result too instead of escaping.
template <class T>
QCoro::Task<Caught<T>> runCatching(std::function<QCoro::Task<T>()> action)
{
    auto running = caught(hookTask(std::move(action)));
    co_return co_await std::move(running);
}

} // namespace korvel
