#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pellbrook::seed {

// AES-128-ECB with PKCS#7 padding under `key` (16 bytes), as standard Base64:
// the form in which the question bank stores its analyses.
QByteArray encipherAnalysis(const QByteArray& plainUtf8, const QByteArray& key);

// Builds a question bank from SQL scripts (schema first). Analyses written as
// "enc:<text>" are enciphered with `key`. Written to a temporary file and
// renamed to `out`, so a failed build never leaves a half-written bank.
void buildSeedDatabase(const QString& out, const QStringList& sqlFiles, const QByteArray& key);

// A large generated bank for benchmarks: the same tables and shapes as the
// seed (options JSON, Base64 texts, enciphered analyses, questions without a
// chapter), spread over subjects, chapters, knowledge points and papers.
struct SyntheticBankOptions {
  int questions = 50000;
  int subjects = 5;
  int chaptersPerSubject = 40;
  int knowledgePointsPerChapter = 3;
  int papersPerSubject = 12;
  quint32 seed = 20260101;
};
void buildSyntheticBank(const QString& out, const SyntheticBankOptions& options, const QByteArray& key);

// The schema script (the seed's schema.sql) the synthetic bank is made with.
void setSchemaScript(const QString& sql);

}  // namespace pellbrook::seed
