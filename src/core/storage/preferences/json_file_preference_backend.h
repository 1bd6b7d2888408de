#pragma once

#include "core/storage/preferences/preference_backend.h"
#include "core/utils/json.h"

#include <QThreadPool>

namespace korvel {

// Keeps the preferences in one JSON file:
//   {"version": 1, "values": {"key": value, ...}}
// with bools, integers, reals, texts and arrays of texts as JSON keeps them,
// so order and types survive. A save writes a temporary file beside the
// target, flushes and syncs it and renames it into place.
class JsonFilePreferenceBackend final : public PreferenceBackend {
public:
    static constexpr int formatVersion = 1;
    static inline const QString fileName = QStringLiteral("preferences.json");

    explicit JsonFilePreferenceBackend(QString filePath);
    ~JsonFilePreferenceBackend() override;

    QCoro::Task<PreferenceEntries> load() override;
    QCoro::Task<bool> save(PreferenceEntries entries) override;

    const QString& filePath() const { return m_filePath; }

private:
    struct Parsed;
    static Parsed parse(const QString& filePath);
    static bool write(const QString& filePath, const QByteArray& bytes);
    QByteArray encode(const PreferenceEntries& entries) const;

    QString m_filePath;
    // Entries this version cannot read and members of the file it does not
    // know: written back unchanged so that nothing stored is lost.
    Json m_unreadableValues = Json::object();
    Json m_otherMembers = Json::object();
    int m_fileVersion = formatVersion;
    // One writer at a time, in the order the saves were asked for.
    QThreadPool m_writer;
};

} // namespace korvel
