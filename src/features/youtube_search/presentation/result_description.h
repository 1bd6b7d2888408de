#pragma once

#include "features/youtube_search/presentation/youtube_result_list_model.h"

#include <memory>

namespace korvel {

class Clock;

// "1.2K views · 3 days ago", either part left out when it is empty.
YouTubeResultListModel::Describe describeResultWith(std::shared_ptr<const Clock> clock);

} // namespace korvel
