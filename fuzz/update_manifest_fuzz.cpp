// The update manifest `latest.json` as the file server (or anything in the
// path) delivers it: the bounded parse, then the manifest rules.
#include "fuzz_target.h"

#include "core/json/json_input.h"
#include "services/update/update_config.h"
#include "services/update/update_manifest.h"

using namespace pellbrook;

PELLBROOK_FUZZ_TARGET(update_manifest)(const std::uint8_t* data, std::size_t size) {
  static const UpdateConfig config = [] {
    UpdateConfig c;
    c.allowedHost = QStringLiteral("files.example.com");
    return c;
  }();
  const auto json = tryParseJson(std::string_view(reinterpret_cast<const char*>(data), size), json_limits::kManifest);
  if (!json || !json->is_object()) return 0;
  try {
    const UpdateManifest manifest = parseUpdateManifest(*json, config);
    // What the rules promise of an accepted manifest.
    PELLBROOK_FUZZ_CHECK(manifest.versionCode >= 1 && manifest.versionCode <= 65535);
    PELLBROOK_FUZZ_CHECK(manifest.size >= 1 && manifest.size <= kMaxInstallerSize);
    PELLBROOK_FUZZ_CHECK(manifest.sha256.size() == 64 && manifest.sha256 == manifest.sha256.toLower());
    PELLBROOK_FUZZ_CHECK(manifest.installerUrl.scheme() == QLatin1String("https"));
    PELLBROOK_FUZZ_CHECK(manifest.installerUrl.host() == config.allowedHost);
    PELLBROOK_FUZZ_CHECK(manifest.releaseNotes.size() <= kMaxReleaseNotesLength);
    (void)manifest.installerFileName();
    (void)manifest.installedVersion();
  } catch (const std::exception&) {
    // "Windows 更新清单格式错误" and friends: documented refusals.
  }
  return 0;
}
