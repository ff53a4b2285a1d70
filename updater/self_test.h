#pragma once
// `--self-test`: a backup, a failed installation and a restore of a small
// fake installation in the job folder, checked on the machine where it runs.
#include <string>

namespace pellbrook::updater {

inline constexpr char kSelfTestPassMessage[] =
    "PASS: SHA256, Chinese/space paths, install failure rollback, account preservation";

// Returns 0 after a passing run, having recorded it in the status file.
// Fails with "Rollback fixture validation failed" when a check does not hold.
int runRollbackSelfTest(const std::u16string& jobDir);

}  // namespace pellbrook::updater
