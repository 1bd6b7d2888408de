#pragma once

#include "features/home/presentation/home_mixed_batch_import.h"

#include <QString>

namespace korvel {

// The home screen's batch dialog text: what the last opening left in the
// link field, or what the screen was asked to open with.
class HomeBatchDraft final : public BatchImportDraft {
public:
    const QString& text() const { return m_text; }
    void keep(const QString& text) override { m_text = text; }

private:
    QString m_text;
};

} // namespace korvel
