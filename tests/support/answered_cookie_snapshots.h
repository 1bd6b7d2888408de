#pragma once

#include "features/download_runtime/data/run_sources/cookie_leases.h"

#include <optional>

namespace korvel::test {

// A web view that answers every URL with the same cookies, or none.
class AnsweredCookieSnapshots final : public CookieSnapshots {
public:
    explicit AnsweredCookieSnapshots(std::optional<QString> answer = std::nullopt)
        : m_answer(std::move(answer)) {}

    QCoro::Task<std::optional<QString>> netscapeFor(QString) override {
        std::optional<QString> answer = m_answer;
        co_return answer;
    }

private:
    std::optional<QString> m_answer;
};

} // namespace korvel::test
