#pragma once

#include <QString>

#include <vector>

#include "core/json/json.h"

struct sqlite3;

namespace pellbrook::devserver {

// The question bank the app ships with, opened read-only: the areas compute
// catalogues and question lists from it, so the server and the app agree.
class SeedBank {
 public:
  // Copies the bank built into the program to `folder` and opens the copy.
  explicit SeedBank(const QString& folder);
  ~SeedBank();
  SeedBank(const SeedBank&) = delete;
  SeedBank& operator=(const SeedBank&) = delete;

  // The rows of a query as JSON objects keyed by column name; `params` are
  // bound in order (texts and integers).
  Json rows(const char* sql, const std::vector<Json>& params = {}) const;

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace pellbrook::devserver
