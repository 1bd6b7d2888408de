#pragma once

#include "core/utils/format/string_list_store.h"

#include <memory>

namespace korvel {

class PreferenceStore;

// The lists of texts of the application's preference store; a write that is
// not stored throws.
class PreferenceStringListStore final : public StringListStore {
public:
    explicit PreferenceStringListStore(std::shared_ptr<PreferenceStore> store);

    std::optional<QStringList> getStringList(const QString& key) const override;
    QCoro::Task<> setStringList(const QString& key, QStringList value) override;
    QCoro::Task<> remove(const QString& key) override;

private:
    std::shared_ptr<PreferenceStore> m_store;
};

} // namespace korvel
