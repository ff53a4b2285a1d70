#include "services/analytics_service.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>

#include "core/async/clock.h"

namespace pellbrook {

AnalyticsParams::AnalyticsParams(std::initializer_list<Entry> entries) {
  for (const auto& [key, value] : entries) set(key, value);
}

void AnalyticsParams::set(const QString& key, QVariant value) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
  if (it != entries_.end()) {
    it->second = std::move(value);
  } else {
    entries_.emplace_back(key, std::move(value));
  }
}

AnalyticsParams& AnalyticsParams::operator+=(const AnalyticsParams& later) {
  for (const auto& [key, value] : later.entries_) set(key, value);
  return *this;
}

const QVariant* AnalyticsParams::find(const QString& key) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
  return it == entries_.end() ? nullptr : &it->second;
}

namespace {

struct BottomTab {
  const char* title;
  const char* key;
};

// The main-shell tabs that produce tab events.
constexpr BottomTab kBottomTabs[] = {
    {"练题", "practice"}, {"秘籍", "cheats"}, {"需求墙", "feature_request"}, {"互助", "help"}, {"我", "user"},
};

bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return false;
  }
}

QString textForm(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
      return QString::fromUtf8(QJsonDocument::fromVariant(v).toJson(QJsonDocument::Compact));
    default:
      break;
  }
  if (v.canConvert<QString>()) return v.toString();
  return QString::fromLatin1(v.typeName());
}

}  // namespace

AnalyticsService& AnalyticsService::instance() {
  static AnalyticsService service;
  return service;
}

void AnalyticsService::resetForTesting(std::shared_ptr<AnalyticsSink> sink, bool collect) {
  sink_ = std::move(sink);
  collect_ = collect;
  initialized_ = false;
  disabled_ = false;
  bottomTabSession_.reset();
}

QCoro::Task<> AnalyticsService::initialize() {
  if (initialized_) co_return;
  initialized_ = true;
  disabled_ = !collect_;
}

QCoro::Task<> AnalyticsService::trackEvent(QString name, AnalyticsParams params) {
  auto init = initialize();
  co_await init;
  if (disabled_ || !sink_) co_return;
  auto sink = sink_;
  try {
    auto sent = sink->logEvent(name, sanitizeParams(params));
    co_await sent;
  } catch (...) {
    // Statistics never disturb the app.
  }
}

QCoro::Task<> AnalyticsService::signIn(QString userId, QString provider) {
  Q_UNUSED(provider);
  if (userId.trimmed().isEmpty()) co_return;
  auto init = initialize();
  co_await init;
  if (disabled_ || !sink_) co_return;
  auto sink = sink_;
  try {
    auto sent = sink->profileSignIn(userId);
    co_await sent;
  } catch (...) {
  }
}

QCoro::Task<> AnalyticsService::signOff() {
  auto init = initialize();
  co_await init;
  if (disabled_ || !sink_) co_return;
  auto sink = sink_;
  try {
    auto sent = sink->profileSignOff();
    co_await sent;
  } catch (...) {
  }
}

QCoro::Task<> AnalyticsService::trackHomePageView(AnalyticsParams context) {
  auto sent = trackEvent(QStringLiteral("home_page_view"), std::move(context));
  co_await sent;
}

QCoro::Task<> AnalyticsService::trackAuthAction(QString action, QString result, AnalyticsParams extraData) {
  AnalyticsParams params{{QStringLiteral("action"), action}, {QStringLiteral("result"), result}};
  auto sent = trackEvent(QStringLiteral("auth_action"), params + extraData);
  co_await sent;
}

QCoro::Task<> AnalyticsService::trackHomeActionClick(QString actionKey, QString actionTitle,
                                                     AnalyticsParams context) {
  AnalyticsParams params{{QStringLiteral("action_key"), actionKey}, {QStringLiteral("action_title"), actionTitle}};
  auto sent = trackEvent(QStringLiteral("home_action_click"), params + context);
  co_await sent;
}

std::optional<QString> AnalyticsService::bottomTabKey(const QString& tabTitle) {
  for (const auto& tab : kBottomTabs) {
    if (tabTitle == QString::fromUtf8(tab.title)) return QString::fromLatin1(tab.key);
  }
  return std::nullopt;
}

std::optional<QString> AnalyticsService::currentTabKey() const {
  if (!bottomTabSession_) return std::nullopt;
  return bottomTabSession_->tabKey;
}

QCoro::Task<> AnalyticsService::trackBottomTabPress(QString tabTitle, AnalyticsParams context) {
  const auto key = bottomTabKey(tabTitle);
  if (!key) co_return;
  AnalyticsParams params{{QStringLiteral("tab_key"), *key}, {QStringLiteral("tab_title"), tabTitle}};
  auto sent = trackEvent(QStringLiteral("bottom_tab_click"), params + context);
  co_await sent;
}

QCoro::Task<> AnalyticsService::trackBottomTabFocus(QString tabTitle, AnalyticsParams context) {
  const auto key = bottomTabKey(tabTitle);
  if (!key || (bottomTabSession_ && bottomTabSession_->tabKey == *key)) co_return;
  // The session changes hands at once; the events follow in order.
  const auto stay = endBottomTabSession(QStringLiteral("switch"));
  AnalyticsParams raw{{QStringLiteral("tab_key"), *key}, {QStringLiteral("tab_title"), tabTitle}};
  const AnalyticsParams params = sanitizeParams(raw + context);
  bottomTabSession_ = BottomTabSession{*key, tabTitle, AppClock::get().now(), params};
  if (stay) {
    auto left = trackEvent(QStringLiteral("bottom_tab_stay"), *stay);
    co_await left;
  }
  auto viewed = trackEvent(QStringLiteral("bottom_tab_view"), params);
  co_await viewed;
}

QCoro::Task<> AnalyticsService::trackBottomTabBlur(QString tabTitle) {
  const auto key = bottomTabKey(tabTitle);
  if (!key || !bottomTabSession_ || bottomTabSession_->tabKey != *key) co_return;
  auto flushed = flushBottomTabSession(QStringLiteral("blur"));
  co_await flushed;
}

QCoro::Task<> AnalyticsService::trackBottomTabUnmount() {
  auto flushed = flushBottomTabSession(QStringLiteral("unmount"));
  co_await flushed;
}

std::optional<AnalyticsParams> AnalyticsService::endBottomTabSession(const QString& reason) {
  if (!bottomTabSession_) return std::nullopt;
  const BottomTabSession session = std::move(*bottomTabSession_);
  bottomTabSession_.reset();
  const qint64 elapsedMs = session.startedAt.msecsTo(AppClock::get().now());
  const qint64 seconds = std::max<qint64>(1, elapsedMs / 1000);
  AnalyticsParams params = session.params;
  params.set(QStringLiteral("duration_seconds"), seconds);
  params.set(QStringLiteral("leave_reason"), reason);
  return params;
}

QCoro::Task<> AnalyticsService::flushBottomTabSession(QString reason) {
  const auto stay = endBottomTabSession(reason);
  if (!stay) co_return;
  auto sent = trackEvent(QStringLiteral("bottom_tab_stay"), *stay);
  co_await sent;
}

AnalyticsParams AnalyticsService::buildCommonContext(const std::optional<Subject>& subject, const QString& userId) {
  AnalyticsParams context;
  if (!userId.isEmpty()) context.set(QStringLiteral("user_id"), userId);
  if (subject) {
    context.set(QStringLiteral("subject_id"), subject->id);
    context.set(QStringLiteral("subject_name"), subject->name);
  }
  return context;
}

AnalyticsParams AnalyticsService::sanitizeParams(const AnalyticsParams& params) {
  AnalyticsParams out;
  for (const auto& [key, value] : params.entries()) {
    if (value.isNull()) continue;
    if (value.typeId() == QMetaType::Bool) {
      out.set(key, value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    } else if (value.typeId() == QMetaType::QString || isNumber(value)) {
      out.set(key, value);
    } else if (value.typeId() == QMetaType::QDateTime) {
      out.set(key, value.toDateTime().toString(Qt::ISODateWithMs));
    } else {
      out.set(key, textForm(value));
    }
  }
  return out;
}

}  // namespace pellbrook
