/*
 * Restores the current subject when it is first needed and carries out later selections. The
 * restore goes from the stored id to the subject and falls back to the first subject, whose id it
 * then stores. A selection goes the other way: the in-memory state changes first, the key_value
 * row afterwards. Both meet in the row under kCurrentSubjectIdKey.
 */
#include "data/storage/subject_providers.h"

#include <QDebug>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/storage/data_service_providers.h"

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
  // A local copy, so the coroutine still holds the Ref if this notifier is destroyed during the
  // wait below; `alive` then keeps setStatus() from touching it.
  auto ref = ref_;
  setStatus(Status::InProgress);
  try {
    ref->read(currentSubjectProvider)->set(subject);
    auto loadingKeyValues = state::awaitFuture(ref->container(), keyValueServiceProvider);
    auto keyValues = co_await loadingKeyValues;
    // Done therefore means that the write was started, and a write that fails later does not turn
    // the status into Failed.
    launch(keyValues->insertOrUpdate(kCurrentSubjectIdKey, subject.id), QStringLiteral("保存当前科目"));
    if (alive) setStatus(Status::Done);
  } catch (const std::exception& e) {
    if (alive) setStatus(Status::Failed, pellbrook::errorText(e));
  }
}

QCoro::Task<std::optional<Subject>> restoreInitialSubject(state::Ref& r) {
  auto ref = r.shared();
  try {
    auto loadingKeyValues = watchFuture(ref, keyValueServiceProvider);
    auto keyValues = co_await loadingKeyValues;
    auto loadingSubjects = watchFuture(ref, subjectServiceProvider);
    auto subjects = co_await loadingSubjects;
    auto readingStoredId = keyValues->getById(kCurrentSubjectIdKey);
    auto stored = co_await readingStoredId;
    // An empty value counts as no choice. An id whose subject is no longer found also falls
    // through to the first subject.
    if (stored && !stored->value.isEmpty()) {
      auto readingStoredSubject = subjects->getById(stored->value);
      auto subject = co_await readingStoredSubject;
      if (subject) co_return subject;
    }
    auto readingAllSubjects = subjects->getAllSubjects();
    auto all = co_await readingAllSubjects;
    if (all.empty()) co_return std::nullopt;
    // Awaited, unlike the write in selectSubject(): if it fails, the catch below gives none
    // although a subject was found.
    auto storingFirstSubject = keyValues->insertOrUpdate(kCurrentSubjectIdKey, all.front().id);
    co_await storingFirstSubject;
    co_return all.front();
  } catch (const std::exception& e) {
    // A run superseded by a rebuild ends quietly.
    if (ref->mounted()) qDebug().noquote() << QStringLiteral("Failed to initialize current subject: ") + errorText(e);
  }
  co_return std::nullopt;
}

QCoro::Task<std::vector<Subject>> loadAllSubjects(state::Ref& r) {
  auto ref = r.shared();
  auto loadingSubjects = watchFuture(ref, subjectServiceProvider);
  auto subjects = co_await loadingSubjects;
  auto readingAllSubjects = subjects->getAllSubjects();
  auto all = co_await readingAllSubjects;
  co_return all;
}

}  // namespace pellbrook
