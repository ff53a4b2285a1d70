/*
 * Turns the arguments of a finished daily set into the strings and lists its result page binds to.
 * setArguments parses the completion once into result_, and the getters compute their text from it
 * on every read, so one changed signal refreshes them together. Leaving the page goes through the
 * router, with the subject and day written into the location's query.
 */
#include "ui/pages/daily_practice/daily_practice_result_page_model.h"

#include <QUrl>

#include "core/json/json_variant.h"
#include "ui/pages/daily_practice/daily_practice_texts.h"

namespace pellbrook {
namespace {

// The separator is read as Latin-1, so it has to stay plain ASCII; 3 of 5 with "/" gives "3/5".
QString slash(int done, int total, const char* separator) {
  return QString::number(done) + QLatin1String(separator) + QString::number(total);
}

}  // namespace

DailyPracticeResultPageModel::DailyPracticeResultPageModel(std::shared_ptr<state::Container> container,
                                                           AppRouter* router, QVariantMap arguments, QObject* parent)
    : PageModel(std::move(container), router, parent) {
  // The arguments go in before componentComplete, so result_ is already filled when the base class
  // runs its completion step.
  setArguments(arguments);
  componentComplete();
}

void DailyPracticeResultPageModel::setArguments(const QVariantMap& arguments) {
  arguments_ = arguments;
  // The route builds this page only for a readable completion.
  try {
    // A missing "result" key yields an invalid QVariant here. When parsing throws a
    // std::exception, the page falls back to a default completion instead of passing the exception
    // on.
    result_ = DailyPracticeCompletion::fromMap(jsonFromVariant(arguments.value(QStringLiteral("result"))));
  } catch (const std::exception&) {
    result_ = DailyPracticeCompletion{};
  }
  // Emitted on every call, even for equal arguments, because all properties share this signal.
  emit changed();
}

QString DailyPracticeResultPageModel::headline() const {
  return result_.completed ? QStringLiteral("每日打卡已完成") : QStringLiteral("每日打卡未完成");
}

QString DailyPracticeResultPageModel::countedLine() const {
  return result_.firstCompletion ? QStringLiteral("本次为今日首次完成，已计入打卡与排行榜。")
                                 : QStringLiteral("本次为同卷复练，仅用于复盘，不重复计入打卡。");
}

QString DailyPracticeResultPageModel::accuracy() const { return daily::percent(result_.objectiveAccuracy); }

QString DailyPracticeResultPageModel::accuracyCaption() const {
  // Counts right answers against those answered, not against the whole set: 7 right of 8 answered
  // out of 10 reads "7/8".
  return slash(result_.objectiveRightCount, result_.objectiveAnsweredCount, "/");
}

QString DailyPracticeResultPageModel::subjectiveProgress() const {
  return slash(result_.subjectiveCompletedCount, result_.subjectiveTotalCount, "/");
}

QVariantList DailyPracticeResultPageModel::breakdown() const {
  // Labels are narrow literals holding Chinese text, so they are decoded as UTF-8; QLatin1String
  // would garble them.
  const auto row = [](const char* label, const QString& value) {
    return QVariantMap{{QStringLiteral("label"), QString::fromUtf8(label)}, {QStringLiteral("value"), value}};
  };
  return {row("客观题已答", slash(result_.objectiveAnsweredCount, result_.objectiveTotalCount, " / ")),
          row("客观题答对", QString::number(result_.objectiveRightCount) + QStringLiteral(" 题")),
          row("主观题已完成", slash(result_.subjectiveCompletedCount, result_.subjectiveTotalCount, " / "))};
}

QStringList DailyPracticeResultPageModel::badges() const {
  QStringList titles;
  for (const DailyPracticeBadge& badge : result_.badges) {
    if (badge.unlocked) titles << badge.title;
  }
  return titles;
}

QString DailyPracticeResultPageModel::badgeCaption() const {
  // Counts the filtered list, so locked badges are left out: 2 unlocked of 5 gives 2.
  return QStringLiteral("已解锁 %1 枚").arg(badges().size());
}

QString DailyPracticeResultPageModel::setSubjectId() const {
  // This is a getter despite its name. A subject in the arguments wins even when it is an empty
  // string; the completion's is used only when the argument is absent or null.
  const QVariant givenSubject = arguments_.value(QStringLiteral("subjectId"));
  return givenSubject.isValid() && !givenSubject.isNull() ? givenSubject.toString() : result_.subjectId;
}

QString DailyPracticeResultPageModel::workspaceLocation() const {
  const QString subjectId = setSubjectId();
  const QString dayKey = arguments_.value(QStringLiteral("dayKey")).toString();
  QStringList query;
  // Encoding keeps an id holding "&" or "=" from splitting the query: "a&b" becomes "a%26b". The
  // encoded bytes are ASCII, so fromLatin1 loses nothing.
  if (!subjectId.isEmpty()) query << QStringLiteral("subjectId=") + QString::fromLatin1(QUrl::toPercentEncoding(subjectId));
  if (!dayKey.isEmpty()) query << QStringLiteral("dayKey=") + QString::fromLatin1(QUrl::toPercentEncoding(dayKey));
  const QString location = QStringLiteral("/daily_practice");
  // Without subject and day the bare path is returned, with no trailing "?".
  return query.isEmpty() ? location : location + QLatin1Char('?') + query.join(QLatin1Char('&'));
}

void DailyPracticeResultPageModel::backToWorkspace() { router()->go(workspaceLocation()); }

void DailyPracticeResultPageModel::openLeaderboard() {
  // The board of the set's subject, which may be another than the current one.
  const QString subjectId = setSubjectId();
  QString location = QStringLiteral("/daily_practice/leaderboard");
  if (!subjectId.isEmpty()) {
    location += QStringLiteral("?subjectId=") + QString::fromLatin1(QUrl::toPercentEncoding(subjectId));
  }
  router()->push(location);
}

}  // namespace pellbrook
