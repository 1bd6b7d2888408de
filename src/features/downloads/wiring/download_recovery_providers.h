#pragma once

#include "core/providers/provider.h"

namespace korvel {

class DownloadResumption;
class RecoveryAdmission;
class RetryDispatch;

// The container's starts of a row through a download slot, its retries and
// its resumes: the downloads list and an execution's commands on its
// downloads go to the same ones, built or not the list.
extern const Provider<RecoveryAdmission> downloadRecoveryAdmissionProvider;
extern const Provider<RetryDispatch> downloadRetryDispatchProvider;
extern const Provider<DownloadResumption> downloadResumptionProvider;

} // namespace korvel
