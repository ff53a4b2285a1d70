#pragma once

// The question-comment endpoints on a test API server, with threads of their
// own: what the server holds, switches for failures and per-question delays
// of the list, so that loads can be made to overlap.

#include <QHash>
#include <QString>

#include "core/json/json.h"
#include "support/test_api_server.h"

namespace pellbrook::test {

struct CommentServer {
  TestApiServer& server;
  bool offline = false;        // every comment endpoint answers 503
  int missingStatus = 0;       // non-zero: posts answer this HTTP status (404: the endpoint is gone)
  QString refusal;             // non-empty: posts, replies, likes and deletes are refused with it
  bool refuseList = false;     // the list is refused ("success" false)
  bool refuseMine = false;     // the poster's own comments are refused ("success" false)
  QHash<QString, int> listDelayMs;  // by question id
  QHash<QString, Json> threads;     // question id -> the flat list as the server sends it
  QString posterId = QStringLiteral("u1");
  QString posterName = QStringLiteral("小青");

  explicit CommentServer(TestApiServer& s);

  // Adds an entry to a question's thread and returns its id. The poster's own
  // comments ("/v1/comments/my-comments") are the entries of `posterId` whose
  // subject, when they name one, is the one asked for.
  QString add(const QString& questionId, const QString& content, int like = 0,
              const QString& createTime = QStringLiteral("2024-05-01T08:00:00"), const QString& parentId = {},
              const QString& userId = QStringLiteral("u2"), const QString& userName = QStringLiteral("小林"));
  const Json* find(const QString& commentId) const;

 private:
  int nextId_ = 1;
};

}  // namespace pellbrook::test
