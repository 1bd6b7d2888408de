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
    std::vector<std::string> m_phrases;
    // Byte to column of the transition table; column 0 is every byte no phrase uses.
    uint8_t m_byteClass[256] = {};
    int m_classCount = 1;
    std::vector<uint16_t> m_next;     // state * m_classCount + class
    std::vector<uint8_t> m_hasOut;    // per state: whether any phrase ends here
    std::vector<int32_t> m_outStart;  // per state, into m_out
    std::vector<int16_t> m_out;
};

} // namespace korvel
