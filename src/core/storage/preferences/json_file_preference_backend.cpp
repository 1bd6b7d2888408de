/*
 * Loads and saves preferences through a pool with a single thread, so file work stays off the
 * caller's thread and runs in the order it was asked for. The worker functions are static and get
 * copies of what they need; the members are read and changed on the coroutine's side. What a load
 * could not interpret is remembered in members and merged back by the next save. A load should
 * therefore come before the first save, or that content would be missing from the rewritten file.
 */
#include "core/storage/preferences/json_file_preference_backend.h"

#include "core/logging/app_logger.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_publication.h"
#include "core/utils/files/file_system_exception.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace korvel {

// The result the worker hands back; load() moves it into the members after the await, so parse()
// needs no access to the object. The defaults describe an empty store.
struct JsonFilePreferenceBackend::Parsed {
    PreferenceEntries entries;
    Json unreadableValues = Json::object();
    Json otherMembers = Json::object();
    int version = formatVersion;
};

namespace {

// Keeps an unreadable file beside the store under a name that is never reused.
void setAside(const QString& filePath) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString target = filePath + QStringLiteral(".unreadable-") + stamp;
    // Two files set aside in the same millisecond share a stamp; the second then gets "-1", the
    // next "-2".
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = filePath + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    try {
        renameWithoutReplacement(filePath, target);
    } catch (const FileSystemException&) {
        // Failing the load here matters: going on with an empty store would let the next save
        // replace the file that could not be kept.
        throw std::runtime_error("Preferences file is unreadable and could not be set aside");
    }
    appLogger().warning(QStringLiteral("Preferences file was unreadable; kept as ") + target +
                        QStringLiteral(" and started empty"));
}

} // namespace

JsonFilePreferenceBackend::JsonFilePreferenceBackend(QString filePath)
    : m_filePath(std::move(filePath)) {
    m_writer.setMaxThreadCount(1);
}

JsonFilePreferenceBackend::~JsonFilePreferenceBackend() {
    // Blocks until the queued work has run, so a save already asked for still reaches the file
    // when the backend is destroyed.
    m_writer.waitForDone();
}

JsonFilePreferenceBackend::Parsed JsonFilePreferenceBackend::parse(const QString& filePath) {
    Parsed parsed;
    QFile file(filePath);
    // A missing file is an empty store, as on a first start. A file that exists but cannot be
    // opened throws instead and stays where it is, since its content may be good.
    if (!file.exists())
        return parsed;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Preferences file could not be opened: " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    file.close();
    const Json root = parseJsonLenient(bytes);
    // contains() must come before the indexing: reading a missing key of a const JSON object is
    // undefined.
    const bool usable = root.is_object() && root.contains("values") && root["values"].is_object();
    if (!usable) {
        setAside(filePath);
        return parsed;
    }
    for (const auto& [name, member] : root.items()) {
        if (name == "values")
            continue;
        // The version is not lowered below this format's own: a file marked 3 stays 3 when written
        // back, one marked 0 becomes 1.
        if (name == "version" && member.is_number_integer())
            parsed.version = std::max(formatVersion, member.get<int>());
        else
            parsed.otherMembers[name] = member;
    }
    for (const auto& [key, value] : root["values"].items()) {
        if (auto read = preferenceFromJson(value))
            parsed.entries.emplace_back(toQString(key), std::move(*read));
        else
            parsed.unreadableValues[key] = value;
    }
    return parsed;
}

QCoro::Task<PreferenceEntries> JsonFilePreferenceBackend::load() {
    const QString path = m_filePath;
    // Waits for saves already asked for, so a reload sees them.
    // A function and its arguments, not a lambda: GCC 12 mishandles lambda
    // captures inside coroutines.
    const std::weak_ptr<PreferenceBackend> alive = weak_from_this();
    QFuture<Parsed> reading = QtConcurrent::run(&m_writer, &JsonFilePreferenceBackend::parse, path);
    Parsed parsed = co_await std::move(reading);
    // The backend may have been destroyed during the await. From there the entries come from a
    // local and no member may be touched.
    if (alive.expired())
        co_return std::move(parsed.entries);
    m_unreadableValues = std::move(parsed.unreadableValues);
    m_otherMembers = std::move(parsed.otherMembers);
    m_fileVersion = parsed.version;
    if (!m_unreadableValues.empty())
        appLogger().warning(QStringLiteral("Preferences file holds ") +
                            QString::number(m_unreadableValues.size()) +
                            QStringLiteral(" value(s) of an unknown type; they are kept as they are"));
    co_return std::move(parsed.entries);
}

QByteArray JsonFilePreferenceBackend::encode(const PreferenceEntries& entries) const {
    Json values = Json::object();
    for (const auto& [key, value] : entries)
        values[toStdString(key)] = preferenceToJson(value);
    // Entries win over remembered values: if a key was unreadable at load and has since been set
    // to 5, the 5 is written.
    for (const auto& [key, value] : m_unreadableValues.items())
        if (!values.contains(key))
            values[key] = value;
    Json root = Json::object();
    root["version"] = m_fileVersion;
    root["values"] = std::move(values);
    for (const auto& [name, member] : m_otherMembers.items())
        root[name] = member;
    return QByteArray::fromStdString(root.dump(2));
}

bool JsonFilePreferenceBackend::write(const QString& filePath, const QByteArray& bytes) {
    // The result is not checked, because a folder that could not be made shows up as a failed
    // write just below.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    try {
        writeFileDurably(filePath, bytes);
        return true;
    } catch (const FileSystemException&) {
        return false;
    }
}

QCoro::Task<bool> JsonFilePreferenceBackend::save(PreferenceEntries entries) {
    // Encoded before the first suspension, so the bytes match the state at the call and later
    // changes cannot leak in. After the await the code uses locals alone and does not depend on
    // the backend still existing.
    const QByteArray bytes = encode(entries);
    const QString path = m_filePath;
    QFuture<bool> writing = QtConcurrent::run(&m_writer, &JsonFilePreferenceBackend::write, path, bytes);
    const bool written = co_await std::move(writing);
    if (!written)
        appLogger().warning(QStringLiteral("Preferences could not be written to ") + path);
    co_return written;
}

} // namespace korvel
