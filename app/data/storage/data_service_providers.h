/*
 * Ties each data service to the database it works on. serviceOn() wraps a database provider in a
 * second provider, whose callback starts makeService(); that coroutine waits for the handle and
 * builds the service on it. The definitions at the end split the services between sqliteProvider
 * and userSqliteProvider.
 */
#pragma once

#include <memory>

#include "data/storage/provider_await.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/question_bank/answer_service_sqlite.h"
#include "data/storage/question_bank/catalog_services_sqlite.h"
#include "data/storage/question_bank/question_service_sqlite.h"
#include "data/storage/user_data/data_reset_service.h"
#include "data/storage/user_data/key_value_service_sqlite.h"
#include "data/storage/user_data/note_service_sqlite.h"

namespace pellbrook {

template <class Service>
QCoro::Task<std::shared_ptr<Service>> makeService(std::shared_ptr<state::Ref> ref,
                                                  state::FutureProvider<DatabaseHandle> database) {
  // Kept out of the co_await expression, whose temporaries g++ 12 destroys twice.
  auto openingDatabase = watchFuture(ref, database);
  DatabaseHandle db = co_await openingDatabase;
  co_return std::make_shared<Service>(db);
}

// Each data service is built anew on the handle of its database provider; a
// refreshed handle gives a new service, a failed one fails the service.
template <class Service>
state::FutureProvider<std::shared_ptr<Service>> serviceOn(const state::FutureProvider<DatabaseHandle>& database,
                                                          const char* name) {
  return state::FutureProvider<std::shared_ptr<Service>>(
      [database](state::Ref& ref) -> QCoro::Task<std::shared_ptr<Service>> {
        // The lambda hands back makeService's task and is no coroutine itself, so its capture is
        // not read after it returns. The coroutine takes both arguments by value and so owns them
        // while it is suspended.
        return makeService<Service>(ref.shared(), database);
      },
      QString::fromUtf8(name));
}

// With inline the whole program shares one object per provider; a plain const would give every
// source file that includes this header its own.
inline const auto questionServiceProvider = serviceOn<QuestionServiceSqlite>(sqliteProvider, "questionServiceProvider");
inline const auto answerServiceProvider = serviceOn<AnswerServiceSqlite>(sqliteProvider, "answerServiceProvider");
inline const auto chapterServiceProvider = serviceOn<ChapterServiceSqlite>(sqliteProvider, "chapterServiceProvider");
inline const auto knowledgePointServiceProvider =
    serviceOn<KnowledgePointServiceSqlite>(sqliteProvider, "knowledgePointServiceProvider");
inline const auto subjectServiceProvider = serviceOn<SubjectServiceSqlite>(sqliteProvider, "subjectServiceProvider");
inline const auto testPaperServiceProvider = serviceOn<TestPaperServiceSqlite>(sqliteProvider, "testPaperServiceProvider");
inline const auto keyValueServiceProvider =
    serviceOn<KeyValueServiceSqlite>(userSqliteProvider, "keyValueServiceProvider");
inline const auto noteServiceProvider = serviceOn<NoteServiceSqlite>(userSqliteProvider, "noteServiceProvider");
inline const auto dataResetServiceProvider = serviceOn<DataResetService>(userSqliteProvider, "dataResetServiceProvider");

}  // namespace pellbrook
