#include "routes/init_routes.h"

#include <QDate>

#include "core/async/clock.h"
#include "core/config/build_settings.h"

namespace pellbrook::devserver {
namespace {

// The examination sits every year on 23 May; the countdown runs to the next one.
qint64 daysToNextExam(const QDate& today) {
  QDate exam(today.year(), 5, 23);
  if (exam < today) exam = exam.addYears(1);
  return today.daysTo(exam);
}

Json serverConfig(DevServer& server) {
  // Subjects whose chapters nest use the tree page.
  Json subjects = Json::array();
  for (const Json& row : server.seedBank().rows(
           "SELECT s.id FROM Subject s WHERE s.enable = 1 AND EXISTS "
           "(SELECT 1 FROM Chapter c WHERE c.subjectid = s.id AND c.pid IS NOT NULL AND c.pid <> '') "
           "ORDER BY s.orderNum, s.id")) {
    if (server.options().flatChapterSubjects.contains(QString::fromStdString(row["id"].get<std::string>()))) continue;
    subjects.push_back(row["id"]);
  }
  const QDate today = AppClock::get().now().toLocalTime().date();
  return Json{{"djsDay", daysToNextExam(today)}, {"showHideInfo", server.options().showHideInfo}, {"useChapterV2Subjectids", subjects}};
}

ServerReply wxConfig(const ServerRequest&) {
  // No WeChat app is registered with the dev server: the app keeps its defaults.
  return ServerReply::ok(Json{{"wxAppId", ""}, {"universalLink", ""}, {"apiPrefix", "v1/WxAppOpen"}});
}

}  // namespace

void installInitRoutes(DevServer& server) {
  const QString configPath = QStringLiteral("/v1/init/") + QString::fromLatin1(build::kInitDataSegment);
  server.route(QStringLiteral("POST"), configPath,
               [&server](const ServerRequest&) { return ServerReply::ok(serverConfig(server)); });
  server.route(QStringLiteral("POST"), QStringLiteral("/v1/init/wx-config"), wxConfig);
  server.route(QStringLiteral("GET"), QStringLiteral("/v1/init/wx-config"), wxConfig);
}

}  // namespace pellbrook::devserver
