/*
 * Passes the collaborators common to the runs through requiredPort in a fixed order, each with the
 * owner and a readable label for the failure message; the repository, engine, clock and timers are
 * not among those checked here.
 */
#include "features/download_runtime/data/orchestration/ytdlp_run_services.h"

#include "core/utils/required_port.h"

namespace korvel {

void requireRunServices(const YtDlpRunServices& services, const char* owner) {
    requiredPort(services.settings, owner, "run settings");
    requiredPort(services.liveStarts, owner, "live-start records");
    requiredPort(services.progressRegistry, owner, "progress registry");
    requiredPort(services.log, owner, "run log");
    requiredPort(services.texts, owner, "run texts");
    requiredPort(services.fileIntegrity, owner, "output checks");
    requiredPort(services.encodeReports, owner, "encode reports");
    requiredPort(services.hardwareEncoders, owner, "hardware encoders");
}

} // namespace korvel
