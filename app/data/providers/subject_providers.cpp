/*
 * Keeps track of the chosen subject, saves its id in the key-value store and restores it at start.
 * A selection updates the in-memory subject first and then stores the id under
 * kCurrentSubjectIdKey; restoring reads the same key back. The recipes use watchFuture, so they
 * run again when a service they depend on is rebuilt.
 */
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
  // The notifier may be destroyed while this coroutine is suspended, so the guard is checked
  // before each later setStatus and the ref is held in a local instead of being read from the
  // member.
  auto alive = guardOf(this);
  auto ref = ref_;
  setStatus(Status::InProgress);
  try {
    // Listeners see the new subject before anything is stored. It stays current even if obtaining
    // the key-value service fails and the status becomes Failed.
    ref->read(currentSubjectProvider)->set(subject);
    auto pending1 = state::awaitFuture(ref->container(), keyValueServiceProvider);
    auto keyValues = co_await pending1;
    // The write is not awaited here, so Done does not wait for the id to be stored.
    launch(keyValues->insertOrUpdate(kCurrentSubjectIdKey, subject.id), QStringLiteral("保存当前科目"));
    if (alive) setStatus(Status::Done);
  } catch (const std::exception& e) {
    if (alive) setStatus(Status::Failed, pellbrook::errorText(e));
  }
}

QCoro::Task<std::optional<Subject>> restoreInitialSubject(state::Ref& r) {
  auto ref = r.shared();
  try {
    auto pending2 = watchFuture(ref, keyValueServiceProvider);
    auto keyValues = co_await pending2;
    auto pending3 = watchFuture(ref, subjectServiceProvider);
    auto subjects = co_await pending3;
    auto pending4 = keyValues->getById(kCurrentSubjectIdKey);
    auto stored = co_await pending4;
    if (stored && !stored->value.isEmpty()) {
      auto pending5 = subjects->getById(stored->value);
      auto subject = co_await pending5;
      // A stored id whose subject no longer exists falls through to the first subject below.
      if (subject) co_return subject;
    }
    auto pending6 = subjects->getAllSubjects();
    auto all = co_await pending6;
    // With no subjects there is nothing to select, and the stored id is left as it is.
    if (all.empty()) co_return std::nullopt;
    auto pending7 = keyValues->insertOrUpdate(kCurrentSubjectIdKey, all.front().id);
    co_await pending7;
    co_return all.front();
  } catch (const std::exception& e) {
    // A run superseded by a rebuild ends quietly.
    if (ref->mounted()) qDebug().noquote() << QStringLiteral("Failed to initialize current subject: ") + errorText(e);
  }
  co_return std::nullopt;
}

QCoro::Task<std::vector<Subject>> loadAllSubjects(state::Ref& r) {
  // The shared ref outlives the suspensions below. Errors are not caught here, so they reach the
  // provider.
  auto ref = r.shared();
  auto pending8 = watchFuture(ref, subjectServiceProvider);
  auto subjects = co_await pending8;
  auto pending9 = subjects->getAllSubjects();
  auto all = co_await pending9;
  co_return all;
}

}  // namespace pellbrook
