/*
 * Inspects and copies files through POSIX and standard library calls, and keeps the registry as
 * one in-memory map. writeRegistryString and the functions in fake_registry share that map through
 * keys(), so a test creates a key first, lets the updater write, then reads the result back with
 * value().
 */
#include <sys/stat.h>

#include <map>
#include <tuple>

#include "fake_registry.h"
#include "platform.h"

namespace pellbrook::updater::platform {
namespace {

struct FakeKey {
  bool writable = true;
  std::map<std::u16string, std::u16string> values;
};

using KeyName = std::tuple<RegistryHive, std::u16string>;

std::map<KeyName, FakeKey>& keys() {
  static std::map<KeyName, FakeKey> registry;
  return registry;
}

}  // namespace

// lstat reports on a link itself, not on its target, so a link to a folder gives
// linkOrReparsePoint; a missing path gives unreadable.
EntryKind inspectEntry(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return EntryKind::unreadable;
  if (S_ISLNK(status.st_mode)) return EntryKind::linkOrReparsePoint;
  if (S_ISDIR(status.st_mode)) return EntryKind::folder;
  if (S_ISREG(status.st_mode)) return EntryKind::regularFile;
  return EntryKind::other;
}

std::error_code copyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  return error;
}

bool writeRegistryString(RegistryHive hive, const std::u16string& key, const std::u16string& valueName,
                         const std::u16string& value) {
  const auto found = keys().find({hive, key});
  if (found == keys().end() || !found->second.writable) return false;
  found->second.values[valueName] = value;
  return true;
}

namespace fake_registry {

void clear() { keys().clear(); }

// A key that exists already keeps its values and its write permission.
void createKey(RegistryHive hive, const std::u16string& key) { keys().try_emplace({hive, key}); }

// operator[] adds a missing key, so a denied key need not be created first.
void denyWrites(RegistryHive hive, const std::u16string& key) { keys()[{hive, key}].writable = false; }

std::optional<std::u16string> value(RegistryHive hive, const std::u16string& key, const std::u16string& valueName) {
  const auto found = keys().find({hive, key});
  if (found == keys().end()) return std::nullopt;
  const auto named = found->second.values.find(valueName);
  if (named == found->second.values.end()) return std::nullopt;
  return named->second;
}

}  // namespace fake_registry
}  // namespace pellbrook::updater::platform
