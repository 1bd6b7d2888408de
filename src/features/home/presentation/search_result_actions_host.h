#pragma once

#include "features/youtube_search/presentation/search_result_download_actions.h"

namespace korvel {

// Where the search sheet finds what its rows do with the downloads they
// show: the home list's own operations. The dialogs that open the sheet are
// made before the home screen builds its list, so the screen hands them over
// here as it builds it, the way the root view hands its window to the main
// window host; a sheet opened before that shows rows whose controls do nothing.
class SearchResultActionsHost final {
public:
    void attach(SearchResultDownloadActions actions) { m_actions = std::move(actions); }
    const SearchResultDownloadActions& actions() const { return m_actions; }

private:
    SearchResultDownloadActions m_actions;
};

} // namespace korvel
