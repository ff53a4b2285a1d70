#include "data/providers/subject_providers.h"

#include <QDebug>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/providers/data_service_providers.h"

namespace pellbrook {

void CurrentSubjectNotifier::set(std::optional<Subject> subject) {
  subject_ = std::move(subject);
  emit changed();
}

void SubjectSelectionNotifier::setStatus(Status status, QString error) {
  status_ = status;
  error_ = std::move(error);
  emit changed();
}

QCoro::Task<> SubjectSelectionNotifier::selectSubject(Subject subject) {
  auto alive = guardOf(this);
  auto ref = ref_;
  setStatus(Status::InProgress);
  try {
    ref->read(currentSubjectProvider)->set(subject);
    auto keyValues = co_await state::awaitFuture(ref->container(), keyValueServiceProvider);
    launch(keyValues->insertOrUpdate(kCurrentSubjectIdKey, subject.id), QStringLiteral("保存当前科目"));
    if (alive) setStatus(Status::Done);
  } catch (const std::exception& e) {
    if (alive) setStatus(Status::Failed, pellbrook::errorText(e));
  }
}

QCoro::Task<std::optional<Subject>> restoreInitialSubject(state::Ref& r) {
  auto ref = r.shared();
  try {
    auto keyValues = co_await watchFuture(ref, keyValueServiceProvider);
    auto subjects = co_await watchFuture(ref, subjectServiceProvider);
    const auto stored = co_await keyValues->getById(kCurrentSubjectIdKey);
    if (stored && !stored->value.isEmpty()) {
      auto subject = co_await subjects->getById(stored->value);
      if (subject) co_return subject;
    }
    const auto all = co_await subjects->getAllSubjects();
    if (all.empty()) co_return std::nullopt;
    co_await keyValues->insertOrUpdate(kCurrentSubjectIdKey, all.front().id);
    co_return all.front();
  } catch (const std::exception& e) {
    // A run superseded by a rebuild ends quietly.
    if (ref->mounted()) qDebug().noquote() << QStringLiteral("Failed to initialize current subject: ") + errorText(e);
  }
  co_return std::nullopt;
}

QCoro::Task<std::vector<Subject>> loadAllSubjects(state::Ref& r) {
  auto ref = r.shared();
  auto subjects = co_await watchFuture(ref, subjectServiceProvider);
  auto all = co_await subjects->getAllSubjects();
  co_return all;
}

}  // namespace pellbrook
