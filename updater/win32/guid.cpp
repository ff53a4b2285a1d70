/*
 * Asks COM for a fresh GUID and copies it field by field into the updater's own type, giving
 * nothing when COM fails.
 */
#include <objbase.h>

#include "platform.h"

namespace pellbrook::updater::platform {

std::optional<Guid> generateGuid() {
  GUID generated{};
  if (FAILED(::CoCreateGuid(&generated))) return std::nullopt;
  Guid guid;
  guid.data1 = generated.Data1;
  guid.data2 = generated.Data2;
  guid.data3 = generated.Data3;
  for (std::size_t i = 0; i < guid.data4.size(); ++i) guid.data4[i] = generated.Data4[i];
  return guid;
}

}  // namespace pellbrook::updater::platform
