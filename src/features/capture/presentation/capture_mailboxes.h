#pragma once

#include "core/providers/mailbox.h"
#include "features/capture/domain/capture_download_request.h"

namespace korvel {

// The popup's requests on their way to the shell.
using CaptureDownloadMailbox = Mailbox<CaptureDownloadRequest>;
// A saved file's path, or a URL to open in the application.
using CaptureTextMailbox = Mailbox<QString>;

} // namespace korvel
