/*
 * Shares the check that writing a status into a given job folder throws a runtime_error with one
 * exact message.
 */
#pragma once
#include <gtest/gtest.h>

#include <stdexcept>

#include "status_file.h"

namespace pellbrook::updater::testing {

inline void expectWriteFails(const std::u16string& jobDir) {
  try {
    writeUpdateStatus(jobDir, "failed", "new", 1);
    ADD_FAILURE() << "the write did not fail";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Cannot write update status");
  }
}

}  // namespace pellbrook::updater::testing
