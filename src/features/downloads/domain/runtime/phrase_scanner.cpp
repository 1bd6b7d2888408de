/*
 * Builds an Aho-Corasick automaton over the UTF-8 bytes of the added phrases and runs texts
 * through it. Phrases are added first, build() then turns them into flat tables, and scan() only
 * reads those tables, so it must come after build(). Each byte costs one table lookup, plus a loop
 * over phrase ids in states where some phrase ends. Matching is by exact bytes, with no case
 * folding.
 */
#include "features/downloads/domain/runtime/phrase_scanner.h"

#include <algorithm>
#include <deque>
#include <stdexcept>

namespace korvel {

int PhraseScanner::add(const std::string& utf8Phrase)
{
    // Looked up before the limit is checked, so a phrase already known still gets its id when the
    // table is full.
    const auto found = std::find(m_phrases.begin(), m_phrases.end(), utf8Phrase);
    if (found != m_phrases.end())
        return int(found - m_phrases.begin());
    if (m_phrases.size() >= size_t(kMaxPhrases) || utf8Phrase.empty())
        throw std::logic_error("phrase table full or empty phrase");
    m_phrases.push_back(utf8Phrase);
    return int(m_phrases.size() - 1);
}

void PhraseScanner::build()
{
    // Gives each distinct phrase byte a column from 1 up, in order of first use. Narrow rows keep
    // the table small: "ab" and "b" need three columns, not 256.
    for (const auto& phrase : m_phrases)
        for (const unsigned char byte : phrase)
            if (m_byteClass[byte] == 0)
                m_byteClass[byte] = uint8_t(m_classCount++);
    const int columns = m_classCount;

    // One row per state, with -1 for no child; state 0 is the root. The outputs list grows in
    // step, so its size is the next free state number.
    std::vector<int32_t> trie(size_t(columns), -1);
    std::vector<std::vector<int16_t>> outputs(1);
    for (size_t id = 0; id < m_phrases.size(); ++id) {
        int32_t state = 0;
        for (const unsigned char byte : m_phrases[id]) {
            int32_t& next = trie[size_t(state) * size_t(columns) + m_byteClass[byte]];
            if (next < 0) {
                next = int32_t(outputs.size());
                outputs.emplace_back();
                trie.resize(trie.size() + size_t(columns), -1);
            }
            // Read again from the table, because the resize above may have moved the storage that
            // `next` refers to.
            state = trie[size_t(state) * size_t(columns) + m_byteClass[byte]];
        }
        outputs[size_t(state)].push_back(int16_t(id));
    }

    const size_t states = outputs.size();
    // State numbers are stored in 16 bits below.
    if (states > 65535)
        throw std::logic_error("phrase table too large");
    std::vector<int32_t> next(states * size_t(columns), 0);
    std::vector<int32_t> fail(states, 0);
    std::deque<int32_t> queue;
    // Children of the root keep fail state 0, and bytes that start no phrase stay at the root.
    for (int c = 0; c < columns; ++c) {
        const int32_t child = trie[size_t(c)];
        if (child > 0) {
            next[size_t(c)] = child;
            queue.push_back(child);
        }
    }
    // Breadth first, so the fail state, which is always shallower, already has its full row and
    // outputs when a state copies from it.
    while (!queue.empty()) {
        const int32_t state = queue.front();
        queue.pop_front();
        auto& own = outputs[size_t(state)];
        const auto& inherited = outputs[size_t(fail[size_t(state)])];
        // Phrases that end inside a longer one are reported too: with "she" and "he", the state
        // after "she" takes over the id of "he".
        own.insert(own.end(), inherited.begin(), inherited.end());
        for (int c = 0; c < columns; ++c) {
            const size_t at = size_t(state) * size_t(columns) + size_t(c);
            const int32_t fallback = next[size_t(fail[size_t(state)]) * size_t(columns) + size_t(c)];
            if (trie[at] > 0) {
                next[at] = trie[at];
                fail[size_t(trie[at])] = fallback;
                queue.push_back(trie[at]);
            } else {
                // Filling the gap with the fail state's move means scan() never has to follow fail
                // links.
                next[at] = fallback;
            }
        }
    }

    m_next.assign(next.begin(), next.end());
    m_hasOut.assign(states, 0);
    // The extra last entry closes the final range: output counts 0, 2, 1 give starts 0, 0, 2, 3.
    m_outStart.assign(states + 1, 0);
    for (size_t s = 0; s < states; ++s) {
        m_hasOut[s] = outputs[s].empty() ? 0 : 1;
        m_outStart[s] = int32_t(m_out.size());
        m_out.insert(m_out.end(), outputs[s].begin(), outputs[s].end());
    }
    m_outStart[states] = int32_t(m_out.size());
}

PhraseScanner::Hits PhraseScanner::scan(QStringView text) const
{
    Hits hits;
    const size_t columns = size_t(m_classCount);
    const uint16_t* next = m_next.data();
    size_t state = 0;
    const auto feed = [&](uint8_t byte) {
        state = next[state * columns + m_byteClass[byte]];
        if (m_hasOut[state])
            for (int32_t i = m_outStart[state]; i < m_outStart[state + 1]; ++i)
                hits.set(size_t(m_out[size_t(i)]));
    };
    // Walks the UTF-8 form without building it: most tool output is ASCII.
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t code = data[i];
        if (code < 0x80) {
            feed(uint8_t(code));
            continue;
        }
        // A valid pair becomes one code point and the extra step of `i` consumes its second half.
        // A lone surrogate is fed as three bytes.
        if (QChar::isHighSurrogate(code) && i + 1 < size && QChar::isLowSurrogate(data[i + 1]))
            code = QChar::surrogateToUcs4(char16_t(code), data[++i]);
        if (code < 0x800) {
            feed(uint8_t(0xC0 | (code >> 6)));
        } else if (code < 0x10000) {
            feed(uint8_t(0xE0 | (code >> 12)));
            feed(uint8_t(0x80 | ((code >> 6) & 0x3F)));
        } else {
            feed(uint8_t(0xF0 | (code >> 18)));
            feed(uint8_t(0x80 | ((code >> 12) & 0x3F)));
            feed(uint8_t(0x80 | ((code >> 6) & 0x3F)));
        }
        // The last continuation byte is common to all the longer forms: U+00E9 feeds 0xC3 above
        // and 0xA9 here.
        feed(uint8_t(0x80 | (code & 0x3F)));
    }
    return hits;
}

} // namespace korvel
