// pellbrook_dev_server: serves the API on 127.0.0.1 for a local app.
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

#include "dev_server.h"

// Exits with 2 for an unusable port option, with 1 when the server does not start, and otherwise
// with the code of the event loop.
int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("pellbrook_dev_server"));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Stand-in for the API server: answers the app on 127.0.0.1 with the real protocol."));
  parser.addHelpOption();
  const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (default 8787)."),
                                      QStringLiteral("port"), QStringLiteral("8787"));
  const QCommandLineOption dataOption(QStringLiteral("data"),
                                      QStringLiteral("Folder of the server's state (default: %1).")
                                          .arg(pellbrook::devserver::defaultDataDir()),
                                      QStringLiteral("dir"));
  const QCommandLineOption flatOption(
      QStringLiteral("flat-chapters"),
      QStringLiteral("Subject ids (comma-separated) whose chapters the app lists flat instead of as a tree."),
      QStringLiteral("ids"));
  const QCommandLineOption approveOption(
      QStringLiteral("approve-requests"),
      QStringLiteral("New feature requests show on the wall at once instead of waiting for review."));
  const QCommandLineOption tlsPortOption(
      QStringLiteral("tls-port"),
      QStringLiteral("Also serve the hosted web pages (/web-unified/...) over TLS with the test certificate "
                     "on this port."),
      QStringLiteral("port"));
  const QCommandLineOption showHideInfoOption(
      QStringLiteral("show-hide-info"),
      QStringLiteral("Turn on the start-up configuration's showHideInfo (the video tab and review rewards)."));
  const QCommandLineOption noEarlierMistakesOption(
      QStringLiteral("no-earlier-mistakes"),
      QStringLiteral("Keep each wrong-answer book to the account's own wrong answers (by default the first "
                     "answer in a subject adds earlier mistakes of that subject)."));
  parser.addOption(noEarlierMistakesOption);
  parser.addOption(portOption);
  parser.addOption(tlsPortOption);
  parser.addOption(showHideInfoOption);
  parser.addOption(approveOption);
  parser.addOption(dataOption);
  parser.addOption(flatOption);
  // Prints the help or an error for an unknown option and ends the process itself, so the code
  // below sees only options that parsed.
  parser.process(app);

  bool portValid = false;
  // toUInt gives 0 for text that is no number, so the flag is what tells "abc" from a real 0. The
  // upper bound matters because of the cast below: 70000 would otherwise wrap to 4464.
  const uint port = parser.value(portOption).toUInt(&portValid);
  if (!portValid || port > 65535) {
    std::fprintf(stderr, "pellbrook_dev_server: --port needs a number from 0 to 65535\n");
    return 2;
  }
  pellbrook::devserver::DevServer::Options options;
  options.port = static_cast<quint16>(port);
  // Set only when the option is given; without it the options keep their own initial value.
  if (parser.isSet(tlsPortOption)) {
    bool tlsPortValid = false;
    const uint tlsPort = parser.value(tlsPortOption).toUInt(&tlsPortValid);
    if (!tlsPortValid || tlsPort > 65535) {
      std::fprintf(stderr, "pellbrook_dev_server: --tls-port needs a number from 0 to 65535\n");
      return 2;
    }
    options.tlsPort = static_cast<quint16>(tlsPort);
  }
  // Empty when --data is missing, as the option has no default value; the folder named in its help
  // is text only.
  options.dataDir = parser.value(dataOption);
  // Empty parts are dropped, so "a,,b" gives two ids and a missing option gives an empty list.
  // Spaces around an id stay part of it.
  options.flatChapterSubjects = parser.value(flatOption).split(QLatin1Char(','), Qt::SkipEmptyParts);
  options.approveRequests = parser.isSet(approveOption);
  options.showHideInfo = parser.isSet(showHideInfoOption);
  // The option switches a default off, hence the negation.
  options.earlierMistakes = !parser.isSet(noEarlierMistakesOption);
  pellbrook::devserver::DevServer server(options);
  QString error;
  // A failed start shows either as false with a text in error or as an exception; both end the
  // same way.
  try {
    if (!server.start(&error)) {
      std::fprintf(stderr, "pellbrook_dev_server: %s\n", error.toLocal8Bit().constData());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pellbrook_dev_server: %s\n", e.what());
    return 1;
  }
  // The server is a local of main, so it lives as long as the event loop runs and is destroyed
  // before the application object.
  return app.exec();
}
