#pragma once
// What the broker and the worker take from the operating system: processes,
// events, the installation lock, waits and the tick count, elevation, the
// protected staging folder, the message box and the registered version.
// The Win32 implementation is the product; tests drive both halves through a
// fake whose clock only moves when they wait.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

namespace pellbrook::updater {

// Something a wait can end on: a process that ends, an event that is set.
class Waitable {
 public:
  virtual ~Waitable() = default;
};

class UpdateProcess : public Waitable {
 public:
  virtual std::uint32_t id() const = 0;
  // Meaningful once the process has ended; 1 when it cannot be read.
  virtual std::uint32_t exitCode() const = 0;
  // Nothing when the path cannot be read.
  virtual std::optional<std::u16string> imagePath() const = 0;
  // Ends the process and, for a contained start, everything it started.
  virtual void terminate() = 0;
};

class UpdateEvent : public Waitable {
 public:
  virtual bool signal() = 0;
};

// Held while it exists.
class InstallLock {
 public:
  virtual ~InstallLock() = default;
};

enum class EventAccess { signal, wait };

enum class ProtectedFolderResult {
  created,
  noAccessRule,  // the access rule could not be built
  notCreated,    // the folder exists already or cannot be created
};

struct ElevatedStart {
  std::uint32_t error = 0;  // the system error code; 0 when started
  std::unique_ptr<UpdateProcess> process;
};

class UpdatePlatform {
 public:
  virtual ~UpdatePlatform() = default;

  // Raises an error when the system cannot tell.
  virtual bool isElevated() = 0;
  // Monotonic milliseconds.
  virtual std::uint64_t tickCount() = 0;
  virtual void pause(std::uint32_t milliseconds) = 0;
  // The index of the first object in the list that is signalled; nothing when
  // the time ran out (or the wait failed). A time of 0 only looks.
  virtual std::optional<std::size_t> waitForAny(std::initializer_list<const Waitable*> objects,
                                                std::uint32_t timeoutMilliseconds) = 0;

  // Opened for waiting and limited query; nothing when it does not exist or
  // access is denied.
  virtual std::unique_ptr<UpdateProcess> openProcess(std::uint32_t processId) = 0;
  // Fails when a copy of the app from that path runs other than the excepted
  // process (0 excepts none).
  virtual void ensureNoOtherAppInstance(const std::u16string& appExecutable, std::uint32_t exceptedProcessId) = 0;
  // Fails with "Cannot inspect application process".
  virtual std::u16string ownImagePath() = 0;
  // Starts the program with administrator rights through the system's prompt.
  virtual ElevatedStart startElevated(const std::u16string& program, const std::u16string& parameters) = 0;
  // Starts without waiting, no console window; `contained` makes terminate()
  // end whatever the program starts too. Fails with "Process launch failed: <code>".
  virtual std::unique_ptr<UpdateProcess> startProcess(const std::u16string& program, const std::u16string& arguments,
                                                      const std::u16string& workingFolder, bool contained) = 0;

  // Manual-reset, unsignalled; nothing on failure.
  virtual std::unique_ptr<UpdateEvent> createEvent(const std::u16string& name) = 0;
  virtual std::unique_ptr<UpdateEvent> openEvent(const std::u16string& name, EventAccess access) = 0;
  // A new named mutex, owned; nothing when it existed already or cannot be created.
  virtual std::unique_ptr<InstallLock> createInstallLock(const std::u16string& name) = 0;

  // The machine's program-data folder; nothing when unknown.
  virtual std::optional<std::u16string> programDataFolder() = 0;
  // Creates the folder, which must not exist, readable and writable only by
  // the system and administrators.
  virtual ProtectedFolderResult createProtectedFolder(const std::u16string& path) = 0;

  // Files. The defaults use the standard library; failures are file-system errors.
  virtual bool fileExists(const std::u16string& path);
  virtual void copyToNewFile(const std::u16string& from, const std::u16string& to);
  virtual std::uint64_t fileSize(const std::u16string& path);
  virtual void removeFolderTree(const std::u16string& path);

  // Blocks until the user closes it.
  virtual void showErrorMessage(const std::u16string& title, const std::u16string& text) = 0;
  // DisplayVersion of the installer's uninstall entry; empty when it cannot be read.
  virtual std::u16string readRegisteredVersion() = 0;
};

}  // namespace pellbrook::updater
