#pragma once

#include "features/crash_signals/domain/download_status_rows.h"

#include <memory>
#include <type_traits>

namespace korvel::test {

// The status watch's source over a list the test keeps and changes in place:
// each read lists it as it stands then.
template <typename List> class ListedInPlace final : public ListedDownloadsSource {
public:
    explicit ListedInPlace(const List& list)
        : m_list(list) {}

    ListedDownloads listed() const override {
        if constexpr (std::is_same_v<List, ListedDownloads>)
            return m_list;
        else
            return ListedDownloads(DownloadRecords(m_list));
    }

private:
    const List& m_list;
};

template <typename List> std::shared_ptr<const ListedDownloadsSource> listedInPlace(const List& list) {
    return std::make_shared<ListedInPlace<List>>(list);
}

} // namespace korvel::test
