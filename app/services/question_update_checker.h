#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include <QCoro/QCoroTask>

namespace pellbrook {

// The cheap check whether the server has newer questions for a subject: the
// local highest row version against the server's; when the server is ahead and
// the calling page is still shown, the update page is opened.
class QuestionUpdateChecker {
 public:
  // Opens a location on top of the calling page.
  using Navigate = std::function<void(const QString& location)>;

  // Never throws: a failure is one console line. `page` is the caller's page
  // (nothing opens once it is gone).
  static QCoro::Task<> checkAndNavigate(QObject* page, Navigate navigate, QString subjectId);

  static inline const QString kUpdatePageLocation = QStringLiteral("/question-update");
};

}  // namespace pellbrook
