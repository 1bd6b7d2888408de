#pragma once

#include "core/database/table_schema.h"

namespace korvel {

// The 26 tables of the application database at schema version 45.
namespace AppSchema {

inline constexpr int kSchemaVersion = 50;

// Every table in creation order.
const std::vector<TableDef>& tables();
// The table with this SQL name; throws for an unknown one.
const TableDef& table(const QString& name);

// One rule per foreign key with a cascading or set-null delete: a delete of
// `parent` also changes `child`.
struct Propagation {
    QString parent;
    QString child;
    bool cascade; // false: set null
};
std::vector<Propagation> propagationRules();

} // namespace AppSchema
} // namespace korvel
