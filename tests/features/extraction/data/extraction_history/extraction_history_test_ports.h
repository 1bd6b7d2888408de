#pragma once

#include "features/extraction/data/extraction_history/extraction_history_ports.h"

#include <QStringList>
#include <stdexcept>

namespace korvel::test {

// The YouTube parity answer a test sets: a match, a mismatch or a failure.
class ScriptedParity final : public YouTubeResultParity {
public:
    enum class Answer { matches, differs, fails };
    Answer answer = Answer::matches;
    QCoro::Task<bool> matchesCurrentPolicy(VideoInfo) override {
        if (answer == Answer::fails)
            throw std::runtime_error("policy unreadable");
        co_return answer == Answer::matches;
    }
};

// The disk cache a test made, or none.
class FixedDiskCache final : public ExtractionDiskCache {
public:
    explicit FixedDiskCache(std::shared_ptr<ExtractionCacheService> service = {})
        : m_service(std::move(service)) {}
    std::shared_ptr<ExtractionCacheService> open() override { return m_service; }

private:
    std::shared_ptr<ExtractionCacheService> m_service;
};

// The history's lines as it wrote them.
class CollectingHistoryLog final : public ExtractionHistoryLog {
public:
    QStringList lines;
    void write(LogLevel, const QString& line) override { lines << line; }
};

} // namespace korvel::test
