#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcorotask.h>

namespace korvel {

// Empty texts put no constraint.
struct SortingCondition {
    QString platform;
    QString fileExtension;
    QString urlContains;

    bool operator==(const SortingCondition&) const = default;
    Json toJson() const;
    // Missing keys read as empty; a present key that is no text throws JsonFieldTypeError.
    static SortingCondition fromJson(const Json& json);
};

// A user rule that moves or renames a finished download.
struct SortingRule {
    QString id;
    QString name;
    SortingCondition condition;
    QString destFolder;
    QString renameTemplate;
    bool isEnabled = true;
    qint64 order = 0;

    bool operator==(const SortingRule&) const = default;
    Json toJson() const;
    // Throws JsonFieldTypeError on a missing required key or a value of the wrong type.
    static SortingRule fromJson(const Json& json);

    // A file name produced from a rename template stays inside the folder it is
    // moved to: path separators, "." and ".." and NUL are refused (none), and the
    // name is shortened to the 255 bytes a file name may take, keeping its extension.
    static std::optional<QString> containedFileName(const QString& expandedName);
};

// Key-value store of the preferences, as the rule repository needs it.
class SortingRulePreferences {
public:
    virtual ~SortingRulePreferences() = default;
    virtual std::optional<QString> getString(const QString& key) const = 0;
    // Whether the write succeeded.
    virtual bool setString(const QString& key, const QString& value) = 0;
};

class SortingRuleRepository {
public:
    virtual ~SortingRuleRepository() = default;
    virtual QCoro::Task<QList<SortingRule>> getAllRules() = 0;
    virtual QCoro::Task<void> saveRules(QList<SortingRule> rules) = 0;
};

// Keeps the whole rule list as one JSON text under "sorting_rules_data".
class SharedPrefsSortingRuleRepository final : public SortingRuleRepository {
public:
    explicit SharedPrefsSortingRuleRepository(SortingRulePreferences& preferences);

    static constexpr const char* kPreferenceKey = "sorting_rules_data";

    // Fails on a corrupt stored list; the stored text is left untouched.
    QCoro::Task<QList<SortingRule>> getAllRules() override;
    // Fails with StateError "Failed to persist sorting rules" when the store refuses.
    QCoro::Task<void> saveRules(QList<SortingRule> rules) override;

    QList<SortingRule> readRules() const;
    void writeRules(const QList<SortingRule>& rules);

private:
    SortingRulePreferences& m_preferences;
};

} // namespace korvel
