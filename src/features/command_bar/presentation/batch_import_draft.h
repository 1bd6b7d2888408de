#pragma once

#include <QString>

namespace korvel {

// The text of the batch dialog's link field, kept between openings.
class BatchImportDraft {
public:
    virtual ~BatchImportDraft() = default;
    // Every edit of the field.
    virtual void keep(const QString& text) = 0;
};

} // namespace korvel
