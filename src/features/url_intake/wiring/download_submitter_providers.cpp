#include "features/url_intake/wiring/download_submitter_providers.h"

#include "core/providers/provider_container.h"
#include "features/url_intake/presentation/home_download_submitter.h"
#include "features/url_intake/presentation/url_intake_providers.h"

namespace korvel {

const Provider<DownloadSubmitter> downloadSubmitterProvider(QStringLiteral("downloadSubmitterProvider"),
                                                          [](ProviderRef& ref) -> std::shared_ptr<DownloadSubmitter> {
                                                              return std::make_shared<HomeDownloadSubmitter>(
                                                                  ref.watchShared(homeDownloadControllerProvider));
                                                          });

} // namespace korvel
