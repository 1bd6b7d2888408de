#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

class QSettings;

namespace korvel {

// The few stored values the tool manager keeps (history, skip marks, switches,
// the last update check). The application's preference store implements it.
class ToolPreferences {
public:
    virtual ~ToolPreferences() = default;
    virtual std::optional<QString> text(const QString& key) const = 0;
    virtual std::optional<bool> flag(const QString& key) const = 0;
    // Writes report whether the store accepted them.
    virtual bool setText(const QString& key, const QString& value) = 0;
    virtual bool setFlag(const QString& key, bool value) = 0;
    virtual bool remove(const QString& key) = 0;
};

class MemoryToolPreferences final : public ToolPreferences {
public:
    std::optional<QString> text(const QString& key) const override;
    std::optional<bool> flag(const QString& key) const override;
    bool setText(const QString& key, const QString& value) override;
    bool setFlag(const QString& key, bool value) override;
    bool remove(const QString& key) override;

private:
    QHash<QString, QString> m_texts;
    QHash<QString, bool> m_flags;
};

// Backed by an INI file until the application's preference store takes over.
class FileToolPreferences final : public ToolPreferences {
public:
    explicit FileToolPreferences(const QString& path);
    ~FileToolPreferences() override;
    std::optional<QString> text(const QString& key) const override;
    std::optional<bool> flag(const QString& key) const override;
    bool setText(const QString& key, const QString& value) override;
    bool setFlag(const QString& key, bool value) override;
    bool remove(const QString& key) override;

private:
    bool sync();
    std::unique_ptr<QSettings> m_settings;
};

} // namespace korvel
