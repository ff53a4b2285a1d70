#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace pellbrook {

// Console log lines: "[HH:mm:ss.zzz] message". Printed in every build.
class LogUtils {
 public:
  static void log(const QString& message);
  // Several lines at once, each with its own timestamp, written and flushed
  // together (a line per question of a large set is one write, not thousands).
  static void log(const QStringList& messages);
  static QString timestamp();

  // Tests capture lines by installing a sink; nullptr restores the console.
  using Sink = std::function<void(const QString& line)>;
  static void setSinkForTesting(Sink sink);
};

// The process-wide leveled logger. Its default filter admits events only in
// development builds, so a release build prints none of its lines.
class Logger {
 public:
  enum class Level { Debug = 0, Info, Warning, Error, Off };

  static Logger& instance();

  void d(const QString& message) { write(Level::Debug, message); }
  void i(const QString& message) { write(Level::Info, message); }
  void w(const QString& message) { write(Level::Warning, message); }
  void e(const QString& message) { write(Level::Error, message); }

  bool enabled(Level level) const { return level >= minimumLevel_; }
  void setMinimumLevel(Level level) { minimumLevel_ = level; }
  Level minimumLevel() const { return minimumLevel_; }

 private:
  Logger();
  void write(Level level, const QString& message);
  Level minimumLevel_;
};

inline Logger& logger() { return Logger::instance(); }

}  // namespace pellbrook
