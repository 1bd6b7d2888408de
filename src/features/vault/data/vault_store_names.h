#pragma once

// The names the vault's stores and services hand one another by pointer or
// reference, declared once for the headers that need no more of them.
namespace korvel {
class AppDatabase;
class TableRow;
} // namespace korvel

namespace korvel::vault {
class VaultCapacityRepository;
class VaultPathResolver;
class VaultRepository;
} // namespace korvel::vault
