#pragma once

#include "features/download_model/domain/entities/start_download_request.h"
#include "features/download_runtime/domain/runtime/download_creation_records.h"

namespace korvel {

// The new row of a start as its request asks for it: the media's page, the
// save folder and site, the media's title, thumbnail and uploader (the
// author's name where the page names no uploader), and the filing the request
// carries (browser intent, vault reservation, source identity, library and
// playlist). Each start route adds its file, method and plan.
NewDownload requestedRow(const StartDownloadRequest& request);

} // namespace korvel
