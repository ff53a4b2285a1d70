#pragma once
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

extern char** environ;

namespace pellbrook::updater::testing {

// A long sleep started from an executable file of the given path.
class SleepingCopy {
 public:
  explicit SleepingCopy(const std::filesystem::path& executable) {
    std::filesystem::create_directories(executable.parent_path());
    std::filesystem::copy_file("/bin/sleep", executable);
    std::string argument0 = executable.string(), duration = "60";
    char* argv[] = {argument0.data(), duration.data(), nullptr};
    EXPECT_EQ(posix_spawn(&id_, executable.c_str(), nullptr, nullptr, argv, environ), 0);
    // The short name is set by exec; wait until the image is in place.
    for (int i = 0; i < 200 && readlinkExe() != executable; ++i) ::usleep(10000);
  }
  ~SleepingCopy() { end(); }

  std::uint32_t id() const { return static_cast<std::uint32_t>(id_); }

  // Kills the process and leaves it unreaped, as an ended process whose
  // handle is still open.
  void killWithoutReaping() {
    ::kill(id_, SIGKILL);
    const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, id_, 0));
    pollfd poller{descriptor, POLLIN, 0};
    ::poll(&poller, 1, 5000);
    ::close(descriptor);
  }

 private:
  std::filesystem::path readlinkExe() const {
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/" + std::to_string(id_) + "/exe", ignored);
  }
  void end() {
    if (id_ <= 0) return;
    ::kill(id_, SIGKILL);
    ::waitpid(id_, nullptr, 0);
    id_ = 0;
  }

  pid_t id_ = 0;
};

}  // namespace pellbrook::updater::testing
