// pellbrook_updater.exe for the end-to-end tests under wine, which has no
// elevation prompt and reports every process as elevated: the broker counts as
// not elevated and starts the worker directly, and the message box becomes the
// file message-box.txt beside the program. Everything else is the product's.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "command_line_arguments.h"
#include "scoped_handle.h"
#include "text_encoding.h"
#include "update_modes.h"
#include "updater_main.h"
#include "wide_text.h"
#include "win32_update_platform.h"

namespace pellbrook::updater {
namespace {

class ElevationSeam final : public Win32UpdatePlatform {
 public:
  explicit ElevationSeam(bool worker) : worker_(worker) {}

  bool isElevated() override { return worker_ && Win32UpdatePlatform::isElevated(); }

  ElevatedStart startElevated(const std::u16string& program, const std::u16string& parameters) override {
    try {
      return {0, startProcess(program, parameters, u"", false)};
    } catch (const std::exception&) {
      return {::GetLastError(), nullptr};
    }
  }

  void showErrorMessage(const std::u16string& title, const std::u16string& text) override {
    const std::filesystem::path own(ownImagePath());
    std::ofstream out(own.parent_path() / "message-box.txt", std::ios::binary | std::ios::trunc);
    out << toUtf8(title) << '\n' << toUtf8(text);
  }

 private:
  bool worker_;
};

}  // namespace
}  // namespace pellbrook::updater

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace pellbrook::updater;
  restrictLibrarySearchToSystemFolder();
  const std::vector<std::u16string> arguments = processCommandLineArguments();
  ElevationSeam platform(std::find(arguments.begin(), arguments.end(), u"--worker") != arguments.end());
  return updaterMain(arguments, updaterModesFor(platform));
}
