#pragma once

#include <QString>
#include <array>
#include <optional>

namespace korvel {

// What the texts parsed last came to, kept by text. A download row is read
// again and again while its stored texts stay as they were (every progress
// tick builds a running row's look anew, and several readers look into the
// one run plan), so an unchanged text is parsed once. A text is known by
// what it says; each kept text shares its characters with the row it came
// from. One memo serves one thread.
template <class T, size_t Size = 32> class TextParseMemo {
public:
    template <class Parse> const T& get(const QString& text, Parse&& parse) {
        for (const Entry& entry : m_entries) {
            if (entry.value && entry.text == text)
                return *entry.value;
        }
        Entry& entry = m_entries[m_next];
        m_next = (m_next + 1) % Size;
        entry.value.reset();
        entry.value.emplace(parse(text));
        entry.text = text;
        return *entry.value;
    }

private:
    struct Entry {
        QString text;
        std::optional<T> value;
    };
    std::array<Entry, Size> m_entries;
    size_t m_next = 0; // the entry the next new text replaces
};

} // namespace korvel
