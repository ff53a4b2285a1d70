// The registered version written through the real registry, under the test
// user's own hive.
#include <windows.h>

#include <gtest/gtest.h>

#include "guid.h"
#include "program_folder.h"
#include "rollback.h"
#include "wide_text.h"

namespace pellbrook::updater {
namespace {

// Names a key of its own under the current user's hive without creating it; create() is a separate
// step, so that a test can first try the missing key. The destructor deletes the whole tree, which
// is why copying is ruled out: a destroyed copy would take away the key that the original still
// uses.
class TestKey {
 public:
  TestKey() : path_(u"Software\\PellbrookTests\\" + formatGuidText(*platform::generateGuid())) {}
  ~TestKey() { ::RegDeleteTreeW(HKEY_CURRENT_USER, asWide(path_)); }
  TestKey(const TestKey&) = delete;
  TestKey& operator=(const TestKey&) = delete;

  void create() const {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, asWide(path_), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
  }

  std::u16string read() const {
    wchar_t value[64] = {};
    DWORD size = sizeof(value);
    // RRF_RT_REG_SZ admits strings only, so a value of another type reads as "(none)", just like a
    // missing one or one too long for the buffer.
    if (::RegGetValueW(HKEY_CURRENT_USER, asWide(path_), L"DisplayVersion", RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS) {
      return u"(none)";
    }
    return fromWide(value);
  }

  RegisteredVersionValue value() const { return {platform::RegistryHive::currentUser, path_, u"DisplayVersion"}; }

 private:
  std::u16string path_;
};

TEST(RestoreRegisteredVersion, WritesTheStringValueOfAnExistingKey) {
  TestKey key;
  // The key has not been created yet, and the restore must report that by throwing.
  EXPECT_EQ(testing::errorText([&] { restoreRegisteredVersion(u"1.2.3", key.value()); }),
            "Cannot restore registered version");
  key.create();
  restoreRegisteredVersion(u"", key.value());
  EXPECT_EQ(key.read(), u"(none)");
  restoreRegisteredVersion(u"2025.12.1", key.value());
  EXPECT_EQ(key.read(), u"2025.12.1");
}

}  // namespace
}  // namespace pellbrook::updater
