#pragma once

#include <QString>
#include <QStringView>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

// Finds which of a fixed set of phrases occur in a text in one pass
// (Aho-Corasick over UTF-8), so a classifier with hundreds of phrases reads a
// long tool output once instead of once per phrase.
class PhraseScanner final {
public:
    static constexpr int kMaxPhrases = 512;
    using Hits = std::bitset<kMaxPhrases>;

    // Returns the id of the phrase, adding it when new. Only before `build`.
    int add(const std::string& utf8Phrase);
    void build();

    Hits scan(QStringView text) const;
    const std::string& phrase(int id) const { return m_phrases[size_t(id)]; }

private:
    // Shorter texts are not worth splitting into lanes.
    static constexpr qsizetype kInterleavedFrom = 256;

    void collect(size_t state, Hits& hits) const;
    void scanAsciiInterleaved(const char16_t* data, qsizetype size, Hits& hits) const;
    void scanUtf8(QStringView text, Hits& hits) const;

    std::vector<std::string> m_phrases;
    size_t m_longestPhrase = 1;
    // Byte to column of the transition table; column 0 is every byte no phrase uses.
    uint8_t m_byteClass[256] = {};
    int m_classCount = 1;
    static constexpr uint16_t kOutputFlag = 0x8000;
    static constexpr uint16_t kStateMask = 0x7FFF;
    std::vector<uint16_t> m_next;     // state * m_classCount + class: next state | kOutputFlag
    std::vector<int32_t> m_outStart;  // per state, into m_out
    std::vector<int16_t> m_out;
};

} // namespace korvel
