#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <exception>
#include <optional>
#include <string>

namespace korvel {

// One subtitle file the search found.
struct SubtitleResult {
    qint64 fileId = 0;
    QString language;
    QString fileName;
    std::optional<qint64> downloadCount;
    bool operator==(const SubtitleResult&) const = default;
};

// A subtitle service request that failed; the message says why, for the log.
class OpenSubtitlesError final : public std::exception {
public:
    explicit OpenSubtitlesError(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// No answer (or no next part of it) came in time.
class OpenSubtitlesTimeout final : public std::exception {
public:
    const char* what() const noexcept override { return "The subtitle service did not answer in time"; }
};

// The online subtitle service as the search sheet reaches it: the user's
// key where it is kept, and the search and the files asked for with a key.
// Requests fail with OpenSubtitlesError, OpenSubtitlesTimeout when an
// answer is late, or what the service's readers throw.
class SubtitleSearchClient {
public:
    virtual ~SubtitleSearchClient() = default;
    // The stored key; none when there is none or it is empty.
    virtual QCoro::Task<std::optional<QString>> readApiKey() = 0;
    virtual QCoro::Task<> saveApiKey(QString key) = 0;
    virtual QCoro::Task<QList<SubtitleResult>> search(QString apiKey, QString query, QString languages) = 0;
    // The text of a hit's file.
    virtual QCoro::Task<QString> fetch(QString apiKey, qint64 fileId) = 0;
};

} // namespace korvel
