// A stand-in for the updater in the update client's tests. It takes the
// updater's command line, records it in "arguments.txt" of the job folder and
// reports through "status.json" (written to "status.tmp", then moved over) as
// the scenario in PELLBROOK_FAKE_UPDATER_SCENARIO says:
//   ready      "authorized", then "ready"; waits for the cancel file (at most
//              10 s, every 50 ms) and then reports "cancelled" and exits 2
//   cancelled  the administrator prompt was declined
//   failed     an installation error
//   silent     writes nothing (the app times out)
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

void writeStatus(const fs::path& job, const std::string& state, const std::string& message, int exitCode) {
  {
    std::ofstream tmp(job / "status.tmp", std::ios::trunc);
    tmp << "{\"state\":\"" << state << "\",\"message\":\"" << message << "\",\"exitCode\":" << exitCode << "}";
  }
  fs::rename(job / "status.tmp", job / "status.json");
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  bool broker = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--broker") {
      broker = true;
    } else if (arg.rfind("--", 0) == 0 && i + 1 < argc) {
      options[arg] = argv[++i];
    }
  }
  if (!options.count("--job-dir")) return 1;
  const fs::path job = options["--job-dir"];
  {
    std::ofstream record(job / "arguments.txt", std::ios::trunc);
    for (int i = 1; i < argc; ++i) record << argv[i] << "\n";
  }
  for (const char* name : {"--installer", "--install-dir", "--parent-pid", "--version", "--sha256", "--size"}) {
    if (!broker || !options.count(name)) {
      writeStatus(job, "failed", "Missing update argument", 1);
      return 1;
    }
  }

  const char* scenarioEnv = std::getenv("PELLBROOK_FAKE_UPDATER_SCENARIO");
  const std::string scenario = scenarioEnv ? scenarioEnv : "ready";
  if (scenario == "silent") return 0;
  if (scenario == "cancelled") {
    writeStatus(job, "cancelled", "Administrator authorization cancelled", 1223);
    return 2;
  }
  if (scenario == "failed") {
    writeStatus(job, "failed", "Update parent does not match installation directory", 1);
    return 1;
  }
  writeStatus(job, "authorized", "", 0);
  writeStatus(job, "ready", "Authorized helper is waiting for application exit", 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (fs::exists(job / "cancel")) {
      writeStatus(job, "cancelled", "Update cancelled by the application", 2);
      return 2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}
