#include "utils/log_utils.h"

#include <QDateTime>

#include <cstdio>
#include <mutex>
#include <span>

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

void emitLines(std::span<const QString> lines) {
  std::lock_guard lock(sinkMutex());
  if (sink()) {
    for (const QString& line : lines) sink()(line);
    return;
  }
  QByteArray bytes;
  for (const QString& line : lines) {
    bytes += line.toUtf8();
    bytes += '\n';
  }
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
  std::fflush(stdout);
}

void emitLine(const QString& line) { emitLines({&line, 1}); }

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

// The local time of day as "HH:mm:ss.zzz". Zone offsets are whole minutes, so
// only the hour and minute need the (costly) local-time conversion, once a
// minute per thread; seconds and milliseconds come from the clock directly.
// A practice set logs a line per question: the format parser and the zone
// look-up per line showed in its loading time.
QString LogUtils::timestamp() {
  struct LocalMinute {
    qint64 minute = -1;
    int hour = 0;
    int minuteOfHour = 0;
  };
  thread_local LocalMinute cached;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const qint64 minute = now / 60000;
  if (minute != cached.minute) {
    const QTime local = QDateTime::fromMSecsSinceEpoch(minute * 60000).time();
    cached = {minute, local.hour(), local.minute()};
  }
  const int second = static_cast<int>(now / 1000 % 60);
  const int millisecond = static_cast<int>(now % 1000);
  const char16_t text[] = {
      char16_t(u'0' + cached.hour / 10),         char16_t(u'0' + cached.hour % 10),   u':',
      char16_t(u'0' + cached.minuteOfHour / 10), char16_t(u'0' + cached.minuteOfHour % 10), u':',
      char16_t(u'0' + second / 10),              char16_t(u'0' + second % 10),        u'.',
      char16_t(u'0' + millisecond / 100),        char16_t(u'0' + millisecond / 10 % 10),
      char16_t(u'0' + millisecond % 10)};
  return QString(reinterpret_cast<const QChar*>(text), 12);
}

void LogUtils::log(const QString& message) {
  emitLine(QLatin1Char('[') + timestamp() + QStringLiteral("] ") + message);
}

void LogUtils::log(const QStringList& messages) {
  QStringList lines;
  lines.reserve(messages.size());
  for (const QString& message : messages) lines << QLatin1Char('[') + timestamp() + QStringLiteral("] ") + message;
  emitLines({lines.constData(), static_cast<size_t>(lines.size())});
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
