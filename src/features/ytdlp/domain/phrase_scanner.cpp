#include "features/ytdlp/domain/phrase_scanner.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <stdexcept>

namespace korvel {

int PhraseScanner::add(const std::string& utf8Phrase)
{
    const auto found = std::find(m_phrases.begin(), m_phrases.end(), utf8Phrase);
    if (found != m_phrases.end())
        return int(found - m_phrases.begin());
    if (m_phrases.size() >= size_t(kMaxPhrases) || utf8Phrase.empty())
        throw std::logic_error("phrase table full or empty phrase");
    m_phrases.push_back(utf8Phrase);
    m_longestPhrase = std::max(m_longestPhrase, utf8Phrase.size());
    return int(m_phrases.size() - 1);
}

void PhraseScanner::build()
{
    for (const auto& phrase : m_phrases)
        for (const unsigned char byte : phrase)
            if (m_byteClass[byte] == 0)
                m_byteClass[byte] = uint8_t(m_classCount++);
    const int columns = m_classCount;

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
            state = trie[size_t(state) * size_t(columns) + m_byteClass[byte]];
        }
        outputs[size_t(state)].push_back(int16_t(id));
    }

    const size_t states = outputs.size();
    if (states > kStateMask)
        throw std::logic_error("phrase table too large");
    std::vector<int32_t> next(states * size_t(columns), 0);
    std::vector<int32_t> fail(states, 0);
    // Breadth-first order: the shallow states, where a scan spends most of
    // its time, share cache lines.
    std::vector<int32_t> order{0};
    std::deque<int32_t> queue;
    for (int c = 0; c < columns; ++c) {
        const int32_t child = trie[size_t(c)];
        if (child > 0) {
            next[size_t(c)] = child;
            queue.push_back(child);
        }
    }
    while (!queue.empty()) {
        const int32_t state = queue.front();
        queue.pop_front();
        order.push_back(state);
        auto& own = outputs[size_t(state)];
        const auto& inherited = outputs[size_t(fail[size_t(state)])];
        own.insert(own.end(), inherited.begin(), inherited.end());
        for (int c = 0; c < columns; ++c) {
            const size_t at = size_t(state) * size_t(columns) + size_t(c);
            const int32_t fallback = next[size_t(fail[size_t(state)]) * size_t(columns) + size_t(c)];
            if (trie[at] > 0) {
                next[at] = trie[at];
                fail[size_t(trie[at])] = fallback;
                queue.push_back(trie[at]);
            } else {
                next[at] = fallback;
            }
        }
    }

    std::vector<uint16_t> renumbered(states);
    for (size_t i = 0; i < order.size(); ++i)
        renumbered[size_t(order[i])] = uint16_t(i);
    // Each entry carries the next state and, in its top bit, whether a phrase ends there.
    m_next.assign(states * size_t(columns), 0);
    for (size_t s = 0; s < states; ++s)
        for (size_t c = 0; c < size_t(columns); ++c) {
            const int32_t target = next[s * size_t(columns) + c];
            m_next[size_t(renumbered[s]) * size_t(columns) + c] =
                uint16_t(renumbered[size_t(target)] | (outputs[size_t(target)].empty() ? 0 : kOutputFlag));
        }
    m_outStart.assign(states + 1, 0);
    for (size_t i = 0; i < states; ++i) {
        const auto& found = outputs[size_t(order[i])];
        m_outStart[i] = int32_t(m_out.size());
        m_out.insert(m_out.end(), found.begin(), found.end());
    }
    m_outStart[states] = int32_t(m_out.size());
}

namespace {

bool isAscii(const char16_t* data, qsizetype size)
{
    // Four units a word: the loop runs on every scan, ahead of the lanes.
    quint64 seen = 0;
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof word);
        seen |= word;
    }
    for (; i < size; ++i)
        seen |= data[i];
    return (seen & 0xFF80FF80FF80FF80ULL) == 0;
}

} // namespace

void PhraseScanner::collect(size_t state, Hits& hits) const
{
    for (int32_t i = m_outStart[state]; i < m_outStart[state + 1]; ++i)
        hits.set(size_t(m_out[size_t(i)]));
}

PhraseScanner::Hits PhraseScanner::scan(QStringView text) const
{
    Hits hits;
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    if (size >= kInterleavedFrom && isAscii(data, size))
        scanAsciiInterleaved(data, size, hits);
    else
        scanUtf8(text, hits);
    return hits;
}

void PhraseScanner::scanAsciiInterleaved(const char16_t* data, qsizetype size, Hits& hits) const
{
    // A scan is bound by the latency of one table lookup after another. Four
    // lanes over four stretches of the text run independent chains side by
    // side; each lane runs on past the next one's start by the longest phrase
    // less one, so every occurrence lies wholly inside some lane.
    struct Lane {
        const char16_t* at;
        const char16_t* end;
        size_t state;
    };
    const qsizetype chunk = size / 4;
    const qsizetype overlap = qsizetype(m_longestPhrase) - 1;
    const auto lane = [&](qsizetype k) {
        const qsizetype from = k * chunk;
        const qsizetype to = k == 3 ? size : std::min(size, (k + 1) * chunk + overlap);
        return Lane{data + from, data + to, 0};
    };
    Lane a = lane(0), b = lane(1), c = lane(2), d = lane(3);
    const size_t columns = size_t(m_classCount);
    const uint16_t* next = m_next.data();
    const auto step = [&](Lane& l) {
        const uint16_t entry = next[l.state * columns + m_byteClass[uint8_t(*l.at++)]];
        l.state = entry & kStateMask;
        if (entry & kOutputFlag)
            collect(l.state, hits);
    };
    const qsizetype together =
        std::min({a.end - a.at, b.end - b.at, c.end - c.at, d.end - d.at});
    for (qsizetype n = 0; n < together; ++n) {
        step(a);
        step(b);
        step(c);
        step(d);
    }
    for (Lane* l : {&a, &b, &c, &d})
        while (l->at < l->end)
            step(*l);
}

void PhraseScanner::scanUtf8(QStringView text, Hits& hits) const
{
    const size_t columns = size_t(m_classCount);
    const uint16_t* next = m_next.data();
    size_t state = 0;
    const auto feed = [&](uint8_t byte) {
        const uint16_t entry = next[state * columns + m_byteClass[byte]];
        state = entry & kStateMask;
        if (entry & kOutputFlag)
            collect(state, hits);
    };
    // Walks the UTF-8 form without building it.
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t code = data[i];
        if (code < 0x80) {
            feed(uint8_t(code));
            continue;
        }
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
        feed(uint8_t(0x80 | (code & 0x3F)));
    }
}

} // namespace korvel
