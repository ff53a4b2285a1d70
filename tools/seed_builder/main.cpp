// Builds the question bank files from the readable sources:
//   pellbrook_seed_builder seed --key KEY --out pellbrook.db schema.sql sample_bank.sql
//   pellbrook_seed_builder synthetic --key KEY --schema schema.sql --out bank.db [--questions N]
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <exception>

#include "seed_builder/seed_bank_builder.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Drops the program name, leaving the mode, the options and the file names.
  QStringList args = app.arguments().mid(1);
  // Removes the option together with its value, so what stays in `args` is positional. A missing
  // option and one that stands last without a value both give an empty string.
  auto take = [&](const QString& name) -> QString {
    const auto i = args.indexOf(name);
    if (i < 0 || i + 1 >= args.size()) return {};
    const QString v = args.at(i + 1);
    args.remove(i, 2);
    return v;
  };
  try {
    if (args.isEmpty()) throw std::runtime_error("usage: seed|synthetic --key KEY --out FILE ...");
    // The mode is taken by position, so it must come off before any option is looked up.
    const QString mode = args.takeFirst();
    const QByteArray key = take(QStringLiteral("--key")).toUtf8();
    const QString out = take(QStringLiteral("--out"));
    if (out.isEmpty()) throw std::runtime_error("--out is required");
    if (mode == QLatin1String("seed")) {
      // With --key and --out taken out, `args` holds the SQL files in command-line order, which is
      // the order they run in.
      pellbrook::seed::buildSeedDatabase(out, args, key);
    } else if (mode == QLatin1String("synthetic")) {
      QFile schema(take(QStringLiteral("--schema")));
      if (!schema.open(QIODevice::ReadOnly)) throw std::runtime_error("--schema FILE is required");
      // Must precede buildSyntheticBank, which throws while no schema is set.
      pellbrook::seed::setSchemaScript(QString::fromUtf8(schema.readAll()));
      pellbrook::seed::SyntheticBankOptions options;
      const QString n = take(QStringLiteral("--questions"));
      if (!n.isEmpty()) options.questions = n.toInt();
      pellbrook::seed::buildSyntheticBank(out, options, key);
    } else {
      throw std::runtime_error("unknown mode");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pellbrook_seed_builder: %s\n", e.what());
    return 1;
  }
  return 0;
}
