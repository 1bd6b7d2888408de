/*
 * Two stores behind one interface: hash tables that last as long as the object, and an INI file
 * written through on each change. Reads give none for a missing key, and for the file also when
 * the stored value does not have the asked form.
 */
#include "core/binaries/tool_preferences.h"

#include <QSettings>

namespace korvel {

std::optional<QString> MemoryToolPreferences::text(const QString& key) const
{
    auto it = m_texts.find(key);
    return it == m_texts.end() ? std::nullopt : std::optional<QString>(*it);
}

std::optional<bool> MemoryToolPreferences::flag(const QString& key) const
{
    auto it = m_flags.find(key);
    return it == m_flags.end() ? std::nullopt : std::optional<bool>(*it);
}

bool MemoryToolPreferences::setText(const QString& key, const QString& value)
{
    m_texts.insert(key, value);
    return true;
}

bool MemoryToolPreferences::setFlag(const QString& key, bool value)
{
    m_flags.insert(key, value);
    return true;
}

bool MemoryToolPreferences::remove(const QString& key)
{
    // Texts and flags are separate tables, so one key can be in both and has to leave both.
    m_texts.remove(key);
    m_flags.remove(key);
    return true;
}

FileToolPreferences::FileToolPreferences(const QString& path)
    : m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
}

// Defined here because the unique_ptr needs the complete QSettings type, which the header only
// declares.
FileToolPreferences::~FileToolPreferences() = default;

std::optional<QString> FileToolPreferences::text(const QString& key) const
{
    const QVariant value = m_settings->value(key);
    // QSettings reads an unquoted INI value with commas as a string list, which is refused here
    // instead of becoming an empty text.
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<bool> FileToolPreferences::flag(const QString& key) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    // A flag may come back as a bool or, once read from the file, as text; toString gives "true"
    // or "false" for both. Other spellings such as "1" count as not set.
    const QString textValue = value.toString();
    if (textValue == QLatin1String("true"))
        return true;
    if (textValue == QLatin1String("false"))
        return false;
    return std::nullopt;
}

bool FileToolPreferences::setText(const QString& key, const QString& value)
{
    m_settings->setValue(key, value);
    return sync();
}

bool FileToolPreferences::setFlag(const QString& key, bool value)
{
    m_settings->setValue(key, value);
    return sync();
}

bool FileToolPreferences::remove(const QString& key)
{
    m_settings->remove(key);
    return sync();
}

bool FileToolPreferences::sync()
{
    // setValue and remove only change memory at first; syncing now lets the write's result be
    // reported to the caller.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

} // namespace korvel
