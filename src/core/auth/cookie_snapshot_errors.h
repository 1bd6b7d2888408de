#pragma once

#include <exception>
#include <string>

namespace korvel {

// The web view's cookies were not read within the snapshot's budget.
class WebViewCookieSnapshotTimeoutException final : public std::exception {
public:
    explicit WebViewCookieSnapshotTimeoutException(int budgetMs = 3000)
        : m_what("WebView cookie capture timed out after " + std::to_string(budgetMs) + "ms")
    {
    }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};

// A snapshot over its bounds; the code is "cookie_snapshot_cookie_limit" or
// "cookie_snapshot_host_limit".
class CookieSnapshotLimitException final : public std::exception {
public:
    explicit CookieSnapshotLimitException(const char* code)
        : m_code(code)
    {
    }
    const char* what() const noexcept override { return m_code; }

private:
    const char* m_code;
};

} // namespace korvel
