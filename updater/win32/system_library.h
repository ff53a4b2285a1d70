#pragma once
// Functions of system libraries that are not among the system's known DLLs,
// loaded from the system folder alone. Linked the usual way, such a library
// would be looked for first beside the program, in the job folder that the
// user can write, and the elevated worker would run whatever lay there.
#include <windows.h>

namespace pellbrook::updater {

// Nothing when the library or the function is missing. The library stays
// loaded for the rest of the process.
template <typename Function>
Function* systemFunction(const wchar_t* library, const char* name) {
  const HMODULE module = ::LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace pellbrook::updater
