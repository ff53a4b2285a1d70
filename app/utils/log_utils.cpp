#include "utils/log_utils.h"

#include <QDateTime>

#include <cstdio>
#include <mutex>

namespace pellbrook {
namespace {
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
LogUtils::Sink& sink() {
  static LogUtils::Sink s;
  return s;
}

void emitLine(const QString& line) {
  std::lock_guard lock(sinkMutex());
  if (sink()) {
    sink()(line);
    return;
  }
  const QByteArray bytes = line.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

const char* levelTag(Logger::Level level) {
  switch (level) {
    case Logger::Level::Debug: return "🐛 DEBUG";
    case Logger::Level::Info: return "💡 INFO";
    case Logger::Level::Warning: return "⚠️ WARNING";
    case Logger::Level::Error: return "⛔ ERROR";
    case Logger::Level::Off: break;
  }
  return "";
}
}  // namespace

QString LogUtils::timestamp() {
  return QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"));
}

void LogUtils::log(const QString& message) {
  emitLine(QLatin1Char('[') + timestamp() + QStringLiteral("] ") + message);
}

void LogUtils::setSinkForTesting(Sink s) {
  std::lock_guard lock(sinkMutex());
  sink() = std::move(s);
}

Logger& Logger::instance() {
  static Logger logger;
  return logger;
}

Logger::Logger()
#ifdef PELLBROOK_DEVELOPMENT_BUILD
    : minimumLevel_(Level::Debug)
#else
    : minimumLevel_(Level::Off)
#endif
{
  if (qEnvironmentVariableIsSet("PELLBROOK_VERBOSE")) minimumLevel_ = Level::Debug;
}

void Logger::write(Level level, const QString& message) {
  if (!enabled(level)) return;
  emitLine(QString::fromUtf8(levelTag(level)) + QStringLiteral(" ") + message);
}

}  // namespace pellbrook
