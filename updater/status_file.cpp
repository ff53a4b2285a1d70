#include "status_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <chrono>
#include <thread>

#include "platform.h"
#include "text_encoding.h"

namespace pellbrook::updater {
namespace {

namespace fs = std::filesystem;

bool writeWholeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();  // flushes; a full disk shows here
  return !out.fail();
}

// On Windows a reader that has status.json open (the app polls it, the broker
// reads it) makes the replace fail for that moment; a status that is lost
// that way could turn a good installation into a rollback.
bool replaceOnceFree(const fs::path& temporary, const fs::path& target) {
  constexpr int kAttempts = 40;
  constexpr auto kPause = std::chrono::milliseconds(50);
  for (int attempt = 1;; ++attempt) {
    if (platform::replaceFile(temporary, target)) return true;
    if (attempt == kAttempts) return false;
    std::this_thread::sleep_for(kPause);
  }
}

// Empty when the file is missing or unreadable.
std::string readStatusRecord(const std::u16string& jobDir) {
  std::string content;
  std::ifstream in(fs::path(jobDir) / "status.json", std::ios::binary);
  if (in) {
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) content.clear();
  }
  return content;
}

}  // namespace

std::string escapeJsonText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char byte : text) {
    if (byte == '\\' || byte == '"') {
      escaped.push_back('\\');
      escaped.push_back(byte);
    } else if (static_cast<unsigned char>(byte) < 0x20) {
      escaped.push_back(' ');
    } else {
      escaped.push_back(byte);
    }
  }
  return escaped;
}

std::string formatStatusRecord(std::string_view state, std::string_view message, std::int32_t exitCode) {
  std::string record = "{\"state\":\"";
  record += state;
  record += "\",\"message\":\"";
  record += escapeJsonText(message);
  record += "\",\"exitCode\":";
  record += std::to_string(exitCode);
  record += '}';
  return record;
}

void writeUpdateStatus(const std::u16string& jobDir, std::string_view state, std::string_view message,
                       std::int32_t exitCode) {
  const fs::path folder(jobDir);
  const fs::path temporary = folder / "status.tmp";
  if (!writeWholeFile(temporary, formatStatusRecord(state, message, exitCode)) ||
      !replaceOnceFree(temporary, folder / "status.json")) {
    throw std::runtime_error("Cannot write update status");
  }
}

std::u16string readUpdateStatus(const std::u16string& jobDir) {
  return u"升级未完成，失败记录：\n" + fromUtf8(readStatusRecord(jobDir)) + u"\n\n" + jobDir;
}

std::string readUpdateState(const std::u16string& jobDir) { return stateOfStatusRecord(readStatusRecord(jobDir)); }

std::string stateOfStatusRecord(std::string_view record) {
  // Every record begins with the state, which holds no quote.
  static constexpr std::string_view kPrefix = "{\"state\":\"";
  if (!record.starts_with(kPrefix)) return {};
  const std::size_t end = record.find('"', kPrefix.size());
  if (end == std::string_view::npos) return {};
  return std::string(record.substr(kPrefix.size(), end - kPrefix.size()));
}

}  // namespace pellbrook::updater
