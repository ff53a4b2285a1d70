// Stands in for pellbrook.exe in the end-to-end tests; built once per
// version resource. Each start adds a line to launches.txt beside it; it then
// runs until the file named by PELLBROOK_FAKE_APP_QUIT exists (at most two
// minutes), or ends at once when that variable is not set.
#include <windows.h>

#include <filesystem>
#include <fstream>

int wmain() {
  wchar_t own[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, own, MAX_PATH);
  const std::filesystem::path folder = std::filesystem::path(std::wstring(own, length)).parent_path();
  {
    std::ofstream launches(folder / "launches.txt", std::ios::app);
    launches << "launched\n";
  }
  wchar_t quit[MAX_PATH] = {};
  if (::GetEnvironmentVariableW(L"PELLBROOK_FAKE_APP_QUIT", quit, MAX_PATH) == 0) return 0;
  for (int waited = 0; waited < 120000; waited += 50) {
    if (std::filesystem::exists(quit)) return 0;
    ::Sleep(50);
  }
  return 3;
}
