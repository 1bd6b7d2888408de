#pragma once

#include "features/download_model/domain/entities/domain_errors.h"

#include <QString>

namespace korvel {

enum class CollectionNameProblem { empty, tooLong, invalidCharacters, reserved, trailingSpaceOrPeriod };

// A name the library cannot use for a collection folder.
class CollectionNameException final : public FormatError {
public:
    CollectionNameException(const QString& message, CollectionNameProblem problem)
        : FormatError(message)
        , m_problem(problem)
    {
    }
    CollectionNameProblem problem() const { return m_problem; }

private:
    CollectionNameProblem m_problem;
};

struct NormalizedCollectionName {
    // What is shown and used as the folder name.
    QString name;
    // The case-folded key two names are compared by.
    QString key;
    bool operator==(const NormalizedCollectionName&) const = default;
};

namespace CollectionNamePolicy {
// Trims, folds runs of blanks into one space, composes (NFC) and checks the
// name; throws CollectionNameException for the first rule it breaks.
NormalizedCollectionName normalize(const QString& name);
} // namespace CollectionNamePolicy

} // namespace korvel
