#pragma once

#include "core/utils/files/file_system_exception.h"

#include <optional>

namespace korvel {

// A volume without room for a write step. Its text is stored with the failed
// download and read back by parse() to tell the user what was needed.
class DiskSpaceShortfall final : public FileSystemException {
public:
    DiskSpaceShortfall(qint64 requiredBytes, qint64 availableBytes, bool temporary, QString path,
                       std::optional<qint64> otherVolumeFreeBytes = {});

    qint64 requiredBytes() const { return m_requiredBytes; }
    qint64 availableBytes() const { return m_availableBytes; }
    bool temporary() const { return m_temporary; }

    // What a stored text says of a shortfall, the save volume's figure left out.
    struct Record {
        qint64 requiredBytes = 0;
        qint64 availableBytes = 0;
        bool temporary = false;
        QString path;
        bool operator==(const Record&) const = default;
    };
    static std::optional<Record> parse(const std::optional<QString>& text);

private:
    qint64 m_requiredBytes;
    qint64 m_availableBytes;
    bool m_temporary;
};

} // namespace korvel
