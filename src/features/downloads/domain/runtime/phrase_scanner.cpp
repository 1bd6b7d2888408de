#include "features/downloads/domain/runtime/phrase_scanner.h"

#include <QByteArray>
#include <algorithm>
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
    m_next.assign(states * size_t(columns), 0);
    std::vector<int32_t> fail(states, 0);
    std::deque<int32_t> queue;
    for (int c = 0; c < columns; ++c) {
        const int32_t child = trie[size_t(c)];
        if (child > 0) {
            m_next[size_t(c)] = child;
            queue.push_back(child);
        }
    }
    while (!queue.empty()) {
        const int32_t state = queue.front();
        queue.pop_front();
        auto& own = outputs[size_t(state)];
        const auto& inherited = outputs[size_t(fail[size_t(state)])];
        own.insert(own.end(), inherited.begin(), inherited.end());
        for (int c = 0; c < columns; ++c) {
            const size_t at = size_t(state) * size_t(columns) + size_t(c);
            const int32_t fallback = m_next[size_t(fail[size_t(state)]) * size_t(columns) + size_t(c)];
            if (trie[at] > 0) {
                m_next[at] = trie[at];
                fail[size_t(trie[at])] = fallback;
                queue.push_back(trie[at]);
            } else {
                m_next[at] = fallback;
            }
        }
    }

    m_outStart.assign(states + 1, 0);
    for (size_t s = 0; s < states; ++s) {
        m_outStart[s] = int32_t(m_out.size());
        m_out.insert(m_out.end(), outputs[s].begin(), outputs[s].end());
    }
    m_outStart[states] = int32_t(m_out.size());
}

PhraseScanner::Hits PhraseScanner::scan(const QString& text) const
{
    Hits hits;
    const QByteArray bytes = text.toUtf8();
    const size_t columns = size_t(m_classCount);
    int32_t state = 0;
    for (const char ch : bytes) {
        state = m_next[size_t(state) * columns + m_byteClass[uint8_t(ch)]];
        for (int32_t i = m_outStart[size_t(state)]; i < m_outStart[size_t(state) + 1]; ++i)
            hits.set(size_t(m_out[size_t(i)]));
    }
    return hits;
}

} // namespace korvel
