/*
 * Binds each mode to its entry function; the worker and broker lambdas hold the one platform by
 * reference, so it must outlive the returned modes.
 */
#include "update_modes.h"

#include "self_test.h"
#include "update_broker.h"
#include "update_worker.h"

namespace pellbrook::updater {

UpdaterModes updaterModesFor(UpdatePlatform& platform) {
  UpdaterModes modes;
  modes.selfTest = runRollbackSelfTest;
  modes.worker = [&platform](const UpdaterOptions& options) { return runUpdateWorker(options, platform); };
  modes.broker = [&platform](const UpdaterOptions& options) { return runUpdateBroker(options, platform); };
  return modes;
}

}  // namespace pellbrook::updater
