#pragma once

#include "core/binaries/binary_type.h"
#include "core/binaries/binary_update_error_code.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QList>
#include <memory>
#include <optional>

namespace korvel {

class ToolPreferences;

// One finished tool update attempt.
struct BinaryUpdateRecord {
    QString id;
    BinaryType binaryType = BinaryType::ytDlp;
    QDateTime timestamp;
    bool success = false;
    std::optional<QString> oldVersion;
    std::optional<QString> newVersion;
    std::optional<BinaryUpdateErrorCode> errorCode;
    std::optional<QString> errorDetail;

    // Throws when "id", "timestamp" or "success" is missing or mistyped.
    static BinaryUpdateRecord fromJson(const Json& object);
    Json toJson() const;
};

// The newest 20 attempts, stored newest first under "binary_update_history".
class BinaryUpdateHistoryService final {
public:
    static constexpr int maxRecords = 20;

    explicit BinaryUpdateHistoryService(std::shared_ptr<ToolPreferences> preferences);

    // Empty when nothing is stored or any part cannot be read.
    QList<BinaryUpdateRecord> getHistory() const;
    QList<BinaryUpdateRecord> getHistoryForType(BinaryType type) const;
    void addRecord(const BinaryUpdateRecord& record);

private:
    std::shared_ptr<ToolPreferences> m_preferences;
};

} // namespace korvel
