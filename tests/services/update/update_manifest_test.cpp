/*
 * Checks the parser of Windows update manifests against a table of single changes to a valid
 * manifest, then the values derived from an accepted one. A refusal is expected as a ServiceError
 * carrying one of two messages, for a bad format or an impossible date.
 */
#include "services/update/update_manifest.h"

#include <gtest/gtest.h>

#include "core/errors/app_error.h"
#include "core/json/json.h"
#include "services/update/update_config.h"

using namespace pellbrook;

namespace {

UpdateConfig productionLikeConfig() {
  UpdateConfig config;
  // Installer URLs must name exactly this host. A longer host that merely begins with it is
  // refused, so a prefix comparison would not be enough.
  config.allowedHost = QStringLiteral("files.example.org");
  return config;
}

Json validManifest() {
  return Json{{"schemaVersion", 1},
              {"platform", "windows"},
              {"arch", "x64"},
              {"versionName", "2025.03.07"},
              {"versionCode", 12},
              {"size", 1024},
              {"sha256", std::string(32, 'A') + std::string(32, 'b')},
              {"releaseNotes", "修复若干问题"},
              {"installerUrl", "https://files.example.org/qlfiles/desktop/windows/x64/setup.exe"}};
}

constexpr const char* kFormat = "Windows 更新清单格式错误";
constexpr const char* kDate = "Windows 更新版本日期错误";

// nullptr: accepted.
struct Case {
  const char* name;
  std::function<void(Json&)> change;
  const char* error;
};

TEST(UpdateManifestTest, ValidationTable) {
  // Limits are tested on both sides: code 65535 passes and 65536 fails, size 2147483648 passes and
  // one more fails. "2025.2.3" lacks the two-digit form and gives the format error, while
  // "2025.02.30" has the form but names no real day and gives the date error. 12.0 is refused
  // although its value is whole, so the JSON type matters too.
  const std::vector<Case> cases = {
      {"valid", [](Json&) {}, nullptr},
      {"largest code and size", [](Json& j) { j["versionCode"] = 65535; j["size"] = 2147483648LL; }, nullptr},
      {"upper-case .EXE path, port and query", [](Json& j) { j["installerUrl"] = "https://files.example.org:8443/a/SETUP.EXE?x=1"; }, nullptr},
      {"unknown keys are ignored", [](Json& j) { j["extra"] = Json::array(); }, nullptr},
      {"notes of 10000 characters", [](Json& j) { j["releaseNotes"] = std::string(10000, 'x'); }, nullptr},
      {"schema 2", [](Json& j) { j["schemaVersion"] = 2; }, kFormat},
      {"schema as text", [](Json& j) { j["schemaVersion"] = "1"; }, kFormat},
      {"platform", [](Json& j) { j["platform"] = "macos"; }, kFormat},
      {"arch", [](Json& j) { j["arch"] = "arm64"; }, kFormat},
      {"short version name", [](Json& j) { j["versionName"] = "2025.2.3"; }, kFormat},
      {"version name with suffix", [](Json& j) { j["versionName"] = "2025.02.03a"; }, kFormat},
      {"not a date", [](Json& j) { j["versionName"] = "2025.02.30"; }, kDate},
      {"month 13", [](Json& j) { j["versionName"] = "2025.13.01"; }, kDate},
      {"code 0", [](Json& j) { j["versionCode"] = 0; }, kFormat},
      {"code 65536", [](Json& j) { j["versionCode"] = 65536; }, kFormat},
      {"code as fraction", [](Json& j) { j["versionCode"] = 12.0; }, kFormat},
      {"size 0", [](Json& j) { j["size"] = 0; }, kFormat},
      {"size 2^31 + 1", [](Json& j) { j["size"] = 2147483649LL; }, kFormat},
      {"negative size", [](Json& j) { j["size"] = -5; }, kFormat},
      {"digest of 63", [](Json& j) { j["sha256"] = std::string(63, 'a'); }, kFormat},
      {"digest not hex", [](Json& j) { j["sha256"] = std::string(63, 'a') + "g"; }, kFormat},
      {"notes of 10001", [](Json& j) { j["releaseNotes"] = std::string(10001, 'x'); }, kFormat},
      {"notes missing", [](Json& j) { j.erase("releaseNotes"); }, kFormat},
      {"http", [](Json& j) { j["installerUrl"] = "http://files.example.org/setup.exe"; }, kFormat},
      {"other host", [](Json& j) { j["installerUrl"] = "https://files.example.org.evil.test/setup.exe"; }, kFormat},
      {"user info", [](Json& j) { j["installerUrl"] = "https://u:p@files.example.org/setup.exe"; }, kFormat},
      {"fragment", [](Json& j) { j["installerUrl"] = "https://files.example.org/setup.exe#x"; }, kFormat},
      {"zip", [](Json& j) { j["installerUrl"] = "https://files.example.org/setup.zip"; }, kFormat},
      {"url not text", [](Json& j) { j["installerUrl"] = 5; }, kFormat},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so a change cannot carry over and cause the next refusal.
    Json json = validManifest();
    c.change(json);
    try {
      const auto manifest = parseUpdateManifest(json, productionLikeConfig());
      EXPECT_EQ(c.error, nullptr) << c.name << ": accepted";
    } catch (const ServiceError& e) {
      // Must come before the comparison: for a case meant to be accepted, c.error is null and
      // there is no text to compare. A failure here ends the whole table, not just this case.
      ASSERT_NE(c.error, nullptr) << c.name << ": " << e.message().toStdString();
      EXPECT_EQ(e.message(), QString::fromUtf8(c.error)) << c.name;
    }
  }
}

TEST(UpdateManifestTest, NamesAndVersionOfAParsedManifest) {
  const auto manifest = parseUpdateManifest(validManifest(), productionLikeConfig());
  EXPECT_EQ(manifest.sha256, QString(32, 'a') + QString(32, 'b')) << "stored in lower case";
  // The version drops the leading zeros of month and day and appends the code: "2025.03.07" with
  // 12 becomes 2025.3.7.12. The file name keeps the zeros and adds the first 12 digits of the
  // digest.
  EXPECT_EQ(manifest.installedVersion(), "2025.3.7.12");
  EXPECT_EQ(manifest.installerFileName(), "2025.03.07+12-aaaaaaaaaaaa.exe");
  EXPECT_EQ(manifest.size, 1024);
}

}  // namespace
