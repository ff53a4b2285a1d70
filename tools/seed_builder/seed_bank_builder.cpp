/*
 * Creates SQLite question banks, either from SQL scripts or from generated rows. Both builders
 * check the key, then hand a fill function to buildAtomically, which runs it on a temporary
 * database and moves the finished file into place. Analyses pass through encipherAnalysis on their
 * way into the parse column. The synthetic builder also depends on a process-wide schema text, so
 * setSchemaScript has to be called before it. Failures surface as std::runtime_error.
 */
#include "seed_builder/seed_bank_builder.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <openssl/evp.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace pellbrook::seed {
namespace {

// A function-local static, created on first use and shared by setSchemaScript and
// buildSyntheticBank.
QString& schemaScript() {
  static QString s;
  return s;
}

// Owns the connection. Statements are declared after it, so they are finalized before it closes.
struct Db {
  sqlite3* handle = nullptr;
  explicit Db(const QString& path) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      throw std::runtime_error("cannot create " + path.toStdString());
    }
  }
  ~Db() { sqlite3_close_v2(handle); }
  // Runs a whole script of several statements and stops at the first that fails. SQLite allocates
  // the error text, so it is copied before being freed.
  void exec(const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string message = error ? error : "unknown error";
      sqlite3_free(error);
      throw std::runtime_error("SQL failed: " + message);
    }
  }
};

// A prepared statement whose parameters count from 1. The binders return the statement itself, so
// a row can be bound and run in one chain.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(Db& db, const char* sql) {
    if (sqlite3_prepare_v2(db.handle, sql, -1, &s, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("prepare failed: ") + sqlite3_errmsg(db.handle));
    }
  }
  ~Stmt() { sqlite3_finalize(s); }
  Stmt& text(int i, const QString& v) {
    const QByteArray b = v.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because `b` is gone when this method
    // returns.
    sqlite3_bind_text(s, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& text(int i, const QByteArray& v) {
    sqlite3_bind_text(s, i, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& integer(int i, qint64 v) {
    sqlite3_bind_int64(s, i, v);
    return *this;
  }
  Stmt& null(int i) {
    sqlite3_bind_null(s, i);
    return *this;
  }
  // Suits statements that return no rows, since a row would not give SQLITE_DONE. Clearing the
  // bindings means a parameter left out of the next row becomes NULL instead of repeating the
  // previous value.
  void run() {
    if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error("insert failed");
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

QString readText(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  return QString::fromUtf8(f.readAll());
}

// Builds into "<out>.building" and renames it into place once complete.
template <class F>
void buildAtomically(const QString& out, F&& fill) {
  const QString temporary = out + QStringLiteral(".building");
  // A leftover from an interrupted build would otherwise be opened as it is, and the schema would
  // run against tables that already exist.
  QFile::remove(temporary);
  try {
    {
      // The inner scope closes the database before the rename, as Windows does not rename a file
      // that SQLite still holds open.
      Db db(temporary);
      fill(db);
    }
    // QFile::rename refuses to overwrite, so the old bank has to go first.
    QFile::remove(out);
    if (!QFile::rename(temporary, out)) throw std::runtime_error("cannot rename to " + out.toStdString());
  } catch (...) {
    // Unwinding has already closed the database here, so the temporary file can be deleted before
    // the error goes on to the caller.
    QFile::remove(temporary);
    throw;
  }
}

void encipherMarkedAnalyses(Db& db, const QByteArray& key) {
  Stmt select(db, "SELECT id, parse FROM Question WHERE parse LIKE 'enc:%'");
  Stmt update(db, "UPDATE Question SET parse = ? WHERE id = ?");
  // The rows are collected before the first update, so the select is not walking a table that is
  // being changed. mid(4) cuts the marker: "enc:abc" is enciphered as "abc".
  std::vector<std::pair<QByteArray, QByteArray>> rows;
  while (sqlite3_step(select.s) == SQLITE_ROW) {
    rows.emplace_back(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(select.s, 0))),
                      QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(select.s, 1))).mid(4));
  }
  for (const auto& [id, plain] : rows) update.text(1, encipherAnalysis(plain, key)).text(2, id).run();
}

// OpenSSL gets the key as a bare pointer and reads 16 bytes from it, so the length must be settled
// beforehand. It counts bytes, not characters.
void checkKey(const QByteArray& key) {
  if (key.size() != 16) throw std::runtime_error("the content key must be 16 bytes");
}

}  // namespace

QByteArray encipherAnalysis(const QByteArray& plainUtf8, const QByteArray& key) {
  checkKey(key);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  // PKCS#7 adds 1 to 16 bytes, so one extra block is room enough: 20 bytes become 32, and 16 also
  // become 32.
  QByteArray out(plainUtf8.size() + 16, '\0');
  int written = 0;
  int tail = 0;
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr,
                                 reinterpret_cast<const unsigned char*>(key.constData()), nullptr) != 1 ||
      EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                        reinterpret_cast<const unsigned char*>(plainUtf8.constData()),
                        static_cast<int>(plainUtf8.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &tail) != 1) {
    throw std::runtime_error("AES-128-ECB encryption failed");
  }
  // Update writes the whole blocks and Final the padded rest behind them. For 20 bytes, `written`
  // and `tail` are 16 each, so 32 bytes remain and give 44 Base64 characters.
  out.resize(written + tail);
  return out.toBase64();
}

void setSchemaScript(const QString& sql) { schemaScript() = sql; }

void buildSeedDatabase(const QString& out, const QStringList& sqlFiles, const QByteArray& key) {
  checkKey(key);
  buildAtomically(out, [&](Db& db) {
    // Runs outside the transaction below, so a script may contain its own BEGIN and COMMIT.
    for (const auto& file : sqlFiles) db.exec(readText(file));
    db.exec(QStringLiteral("BEGIN"));
    encipherMarkedAnalyses(db, key);
    db.exec(QStringLiteral("COMMIT"));
    // VACUUM cannot run inside a transaction, hence its place after COMMIT. It rebuilds the file
    // without the free space the updates left.
    db.exec(QStringLiteral("VACUUM"));
  });
}

void buildSyntheticBank(const QString& out, const SyntheticBankOptions& o, const QByteArray& key) {
  checkKey(key);
  if (schemaScript().isEmpty()) throw std::runtime_error("no schema script set");
  // A fixed seed makes the bank repeatable for the same options. The order of the draws is part of
  // the result: adding or moving one changes the questions after it.
  QRandomGenerator random(o.seed);
  buildAtomically(out, [&](Db& db) {
    // Rollback and crash protection are given up for speed; a failed build is deleted anyway.
    db.exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"));
    db.exec(schemaScript());
    db.exec(QStringLiteral("BEGIN"));
    Stmt subject(db, "INSERT INTO Subject (id, name, orderNum, enable, isAdvanced) VALUES (?, ?, ?, 1, 0)");
    Stmt chapter(db, "INSERT INTO Chapter (id, name, subjectid, orderNum, pid) VALUES (?, ?, ?, ?, NULL)");
    Stmt point(db, "INSERT INTO KnowledgePoint (id, name, subjectid, chapterid, orderNum, pid) VALUES (?, ?, ?, ?, ?, NULL)");
    Stmt paper(db, "INSERT INTO TestPaper (id, name, subjectid, year, score, passScore, duration, orderNum) "
                   "VALUES (?, ?, ?, ?, 75, 45, 150, ?)");
    // The literal NULL for analysis takes no parameter number, so score is 6 and rightanswer 7.
    // The numbers bound below follow this column list and must change with it.
    Stmt question(db, "INSERT INTO Question (id, title, content, type, parse, analysis, score, rightanswer, "
                      "knowledgepointid, knowledgepoint, testpaperid, testpaper, chapterid, chapter, subjectid, "
                      "rowVersion, orderNum, newest) VALUES (?, ?, ?, ?, ?, NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
    for (int s = 0; s < o.subjects; ++s) {
      const QString sid = QStringLiteral("s%1").arg(s);
      subject.text(1, sid).text(2, QStringLiteral("中级 合成科目%1").arg(s)).integer(3, s + 1).run();
      for (int c = 0; c < o.chaptersPerSubject; ++c) {
        const QString cid = QStringLiteral("%1-c%2").arg(sid).arg(c);
        chapter.text(1, cid).text(2, QStringLiteral("第%1章").arg(c + 1)).text(3, sid).integer(4, c).run();
        for (int k = 0; k < o.knowledgePointsPerChapter; ++k) {
          point.text(1, QStringLiteral("%1-k%2").arg(cid).arg(k))
              .text(2, QStringLiteral("知识点 %1.%2").arg(c + 1).arg(k + 1))
              .text(3, sid)
              .text(4, cid)
              .integer(5, c * 10 + k)
              .run();
        }
      }
      for (int p = 0; p < o.papersPerSubject; ++p) {
        paper.text(1, QStringLiteral("%1-p%2").arg(sid).arg(p))
            .text(2, QStringLiteral("%1年 合成试卷").arg(2010 + p))
            .text(3, sid)
            .integer(4, 2010 + p)
            .integer(5, p)
            .run();
      }
    }
    const QString optionsJson = QStringLiteral(
        R"([{"key":"A","content":"选项 A 的内容"},{"key":"B","content":"选项 B 的内容"},)"
        R"({"key":"C","content":"选项 C 的内容"},{"key":"D","content":"选项 D 的内容"}])");
    const QByteArray optionsBase64 = optionsJson.toUtf8().toBase64();
    static const char* answers[] = {"A", "B", "C", "D", "AB", "ACD"};
    for (int i = 0; i < o.questions; ++i) {
      // Subjects take turns, while chapter, point and paper are drawn. The modulus and the draws
      // need counts of at least 1.
      const int s = i % o.subjects;
      const QString sid = QStringLiteral("s%1").arg(s);
      const int c = static_cast<int>(random.bounded(o.chaptersPerSubject));
      const int k = static_cast<int>(random.bounded(o.knowledgePointsPerChapter));
      const int p = static_cast<int>(random.bounded(o.papersPerSubject));
      const int kind = static_cast<int>(random.bounded(100));
      // Of the values 0 to 99, 0–84 give type 0, 85–96 type 1 and 97–99 type 2, so about 85, 12
      // and 3 percent.
      const qint64 type = kind < 85 ? 0 : kind < 97 ? 1 : 2;
      const QString cid = QStringLiteral("%1-c%2").arg(sid).arg(c);
      const QString kid = QStringLiteral("%1-k%2").arg(cid).arg(k);
      const QString title = QStringLiteral("<p>第 %1 题：关于第%2章知识点 %3 的合成题干，用于性能测试。</p>").arg(i).arg(c + 1).arg(k + 1);
      // Padding to six digits, as in "syn000042", keeps text order equal to number order up to
      // 999999.
      question.text(1, QStringLiteral("syn%1").arg(i, 6, 10, QLatin1Char('0')));
      question.text(2, title);
      if (type == 0) {
        // Mixes both stored forms: type 0 questions whose number divides by 4 get Base64, the
        // others plain JSON.
        if (i % 4 == 0) question.text(3, optionsBase64); else question.text(3, optionsJson);
      } else {
        question.text(3, QStringLiteral(R"([{"content":"<p>【问题1】合成子问题。</p>"},{"content":"<p>【问题2】合成子问题。</p>"}])"));
      }
      question.integer(4, type);
      const QByteArray analysis = QStringLiteral("第 %1 题的解析：合成内容。").arg(i).toUtf8();
      // Every third analysis stays plain text, so readers meet both forms.
      if (i % 3 == 0) question.text(5, analysis); else question.text(5, encipherAnalysis(analysis, key));
      question.integer(6, type == 0 ? 1 : 15);
      question.text(7, QByteArray(answers[i % 6]));
      // Hits 19, 39, 59 and so on, one question in twenty.
      if (i % 20 == 19) {  // outside the classified bank
        question.null(8).null(9).null(12).null(13);
      } else {
        question.text(8, kid).text(9, QStringLiteral("知识点")).text(12, cid).text(13, QStringLiteral("章节"));
      }
      if (i % 2 == 0) {
        question.text(10, QStringLiteral("%1-p%2").arg(sid).arg(p)).text(11, QStringLiteral("合成试卷"));
      } else {
        question.null(10).null(11);
      }
      question.text(14, sid).integer(15, i + 1).integer(16, i);
      question.run();
    }
    db.exec(QStringLiteral("COMMIT"));
  });
}

}  // namespace pellbrook::seed
