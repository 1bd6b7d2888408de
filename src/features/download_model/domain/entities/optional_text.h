#pragma once

#include <QHashFunctions>
#include <QString>
#include <atomic>
#include <concepts>
#include <optional>
#include <utility>

namespace korvel {

// An optional text in one pointer, read as a std::optional<QString> is read.
// A download record carries many texts that most rows lack: an absent one
// costs 8 bytes here instead of std::optional's 32, a present one a box that
// every copy of the record shares. It changes only by assigning a whole
// value; reading it never copies the text, whether or not it is const.
class OptionalText final {
public:
    OptionalText() noexcept = default;
    OptionalText(std::nullopt_t) noexcept {}
    template <class U>
        requires(std::convertible_to<U &&, QString> && !std::same_as<std::remove_cvref_t<U>, OptionalText>)
    OptionalText(U&& text) : m_box(new Box{QString(std::forward<U>(text))}) {}
    // Explicit, so that a choice between one of these and a std::optional
    // (`a ? record.thumbnail : std::optional<QString>()`) is a std::optional.
    explicit OptionalText(const std::optional<QString>& text) : m_box(text ? new Box{*text} : nullptr) {}
    explicit OptionalText(std::optional<QString>&& text) : m_box(text ? new Box{std::move(*text)} : nullptr) {}
    OptionalText(const OptionalText& other) noexcept : m_box(other.m_box) {
        if (m_box)
            m_box->refs.fetch_add(1, std::memory_order_relaxed);
    }
    OptionalText(OptionalText&& other) noexcept : m_box(std::exchange(other.m_box, nullptr)) {}
    OptionalText& operator=(OptionalText other) noexcept {
        std::swap(m_box, other.m_box);
        return *this;
    }
    OptionalText& operator=(std::nullopt_t) noexcept {
        reset();
        return *this;
    }
    template <class U>
        requires(std::convertible_to<U &&, QString> && !std::same_as<std::remove_cvref_t<U>, OptionalText>)
    OptionalText& operator=(U&& text) {
        return *this = OptionalText(std::forward<U>(text));
    }
    OptionalText& operator=(const std::optional<QString>& text) { return *this = OptionalText(text); }
    OptionalText& operator=(std::optional<QString>&& text) { return *this = OptionalText(std::move(text)); }
    ~OptionalText() { reset(); }

    bool has_value() const noexcept { return m_box != nullptr; }
    explicit operator bool() const noexcept { return m_box != nullptr; }
    const QString& operator*() const noexcept { return m_box->text; }
    const QString* operator->() const noexcept { return &m_box->text; }
    const QString& value() const {
        if (!m_box)
            throw std::bad_optional_access();
        return m_box->text;
    }
    template <class U> QString value_or(U&& fallback) const {
        return m_box ? m_box->text : QString(std::forward<U>(fallback));
    }
    void reset() noexcept {
        if (m_box && m_box->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_box;
        m_box = nullptr;
    }
    template <class... Args> const QString& emplace(Args&&... args) {
        *this = OptionalText(QString(std::forward<Args>(args)...));
        return m_box->text;
    }

    operator std::optional<QString>() const { return m_box ? std::optional<QString>(m_box->text) : std::nullopt; }

    friend bool operator==(const OptionalText& a, const OptionalText& b) noexcept {
        return a.m_box == b.m_box || (a.m_box && b.m_box && a.m_box->text == b.m_box->text);
    }
    friend bool operator==(const OptionalText& a, std::nullopt_t) noexcept { return !a.m_box; }
    friend bool operator==(const OptionalText& a, const std::optional<QString>& b) noexcept {
        return a.has_value() == b.has_value() && (!b || a.m_box->text == *b);
    }
    template <class U>
        requires(std::convertible_to<const U&, QString> && !std::same_as<U, OptionalText> &&
                 !std::same_as<U, std::optional<QString>>)
    friend bool operator==(const OptionalText& a, const U& text) {
        return a.m_box && a.m_box->text == text;
    }
    friend size_t qHash(const OptionalText& text, size_t seed = 0) noexcept {
        return text ? qHash(*text, seed) : seed;
    }

private:
    struct Box {
        QString text;
        std::atomic<int> refs{1};
    };
    Box* m_box = nullptr;
};

} // namespace korvel
