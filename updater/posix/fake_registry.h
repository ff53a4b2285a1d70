#pragma once
// The registry of the POSIX platform layer: values held in memory, so tests
// can see what the updater writes. Only keys that a test created can be opened.
#include <optional>
#include <string>

#include "platform.h"

namespace pellbrook::updater::platform::fake_registry {

void clear();
void createKey(RegistryHive hive, const std::u16string& key);
// Writes to the key fail from now on, as when access is denied.
void denyWrites(RegistryHive hive, const std::u16string& key);
std::optional<std::u16string> value(RegistryHive hive, const std::u16string& key, const std::u16string& valueName);

}  // namespace pellbrook::updater::platform::fake_registry
