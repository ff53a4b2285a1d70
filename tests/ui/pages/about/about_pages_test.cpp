/*
 * Checks the list of bundled libraries and the two page models built on the about data, without
 * any QML. The library tests compare the model with openSourceLibraries() and licenceText(), the
 * same source the page reads. The about page tests build a model on its own state container, let
 * the event loop run until the awaited state appears, then dispose the container. The update test
 * points a real UpdateService at a local file server and injects it through a provider override,
 * so the model's call travels the whole way to an HTTP request.
 */
#include "ui/pages/about/about_page_model.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <chrono>

#include <gtest/gtest.h>

#include "core/config/build_settings.h"
#include "services/update/update_guard.h"
#include "services/update/update_service.h"
#include "support/static_file_server.h"
#include "support/wait.h"
#include "ui/pages/about/open_source_libraries.h"
#include "ui/pages/about/open_source_libraries_page_model.h"

namespace pellbrook {
namespace {

TEST(OpenSourceLibraries, EveryShippedLibraryHasItsLicenceText) {
  const auto& libraries = openSourceLibraries();
  QStringList names;
  for (const auto& library : libraries) {
    SCOPED_TRACE(library.name.toStdString());
    names << library.name;
    const QString text = licenceText(library);
    EXPECT_GT(text.size(), 200) << "the full text, not a name";
    // The first word of the name must open the text, so "JSON for Modern C++" needs a text that
    // begins with "JSON".
    EXPECT_TRUE(text.startsWith(library.name.section(QLatin1Char(' '), 0, 0))) << text.left(80).toStdString();
  }
  for (const char* shipped : {"Qt", "QCoro", "OpenSSL", "SQLite", "JSON for Modern C++", "QtKeychain"}) {
    EXPECT_TRUE(names.contains(QString::fromUtf8(shipped))) << shipped;
  }
  // The texts are the licences themselves.
  const auto textOf = [&](const char* name) {
    for (const auto& library : libraries) {
      if (library.name == QLatin1String(name)) return licenceText(library);
    }
    // An unknown name gives an empty text, which fails the contains() checks below instead of
    // stopping the run.
    return QString();
  };
  EXPECT_TRUE(textOf("Qt").contains(QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE")));
  EXPECT_TRUE(textOf("OpenSSL").contains(QStringLiteral("Apache License")));
  EXPECT_TRUE(textOf("SQLite").contains(QStringLiteral("May you do good and not evil.")));
}

TEST(OpenSourceLibrariesPage, ShowsTheChosenLibrarysText) {
  OpenSourceLibrariesPageModel model;
  model.componentComplete();
  EXPECT_EQ(model.selectedIndex(), 0);
  EXPECT_FALSE(model.licenceText().isEmpty());
  const int last = static_cast<int>(model.libraries().size()) - 1;
  model.select(last);
  EXPECT_EQ(model.selectedName(), openSourceLibraries().back().name);
  model.select(last + 1);  // out of range: stays
  EXPECT_EQ(model.selectedIndex(), last);
}

TEST(AboutPage, TheVersionReplacesLoadingOnceTheRouteHasEntered) {
  auto container = std::make_shared<state::Container>();
  AboutPageModel model(container, nullptr);
  // Read before the event loop has run, so the placeholder is still there; waitUntil below then
  // lets the version arrive.
  EXPECT_EQ(model.version(), QStringLiteral("loading..."));
  ASSERT_TRUE(test::waitUntil([&] { return model.version() != QStringLiteral("loading..."); }));
  EXPECT_EQ(model.version(), QString::fromUtf8(build::kAppVersion));
  EXPECT_EQ(model.buildNumber(), QString::fromUtf8(build::kBuildNumber));
  container->dispose();
}

TEST(AboutPage, CheckForUpdatesJoinsARunningCheckAndAsksForTheDialogEveryTime) {
  using namespace std::chrono_literals;
  // The guard is one shared instance, so it is reset before and after to keep this check's state
  // away from other tests.
  UpdateGuard::instance().resetForTesting();
  test::StaticFileServer files;
  ASSERT_TRUE(files.listen());
  int manifestRequests = 0;
  files.setHandler([&](const test::StaticFileRequest&) {
    // The 404 ends the check in the failed state, which gives the test a definite end to wait for.
    ++manifestRequests;
    return test::StaticFileResponse{.status = 404};
  });
  QTemporaryDir dir;
  UpdateConfig config;
  config.allowedScheme = QStringLiteral("http");
  config.allowedHost = QStringLiteral("127.0.0.1");
  config.manifestUri = QUrl(QString::fromLatin1(files.origin() + "/latest.json"));
  config.updatesDirectory = dir.filePath(QStringLiteral("updates"));
  config.installDirectory = dir.filePath(QStringLiteral("install"));
  config.requestTimeout = 5s;
  auto service = std::make_shared<UpdateService>(config);
  auto container = std::make_shared<state::Container>(
      std::vector<state::Override>{state::overrideWithValue(updateServiceProvider, service)});
  AboutPageModel model(container, nullptr);
  // Connected before the first call, since a spy records nothing emitted earlier.
  QSignalSpy dialogs(&model, &AboutPageModel::updateDialogRequested);

  model.checkForUpdates();
  model.checkForUpdates();  // while the first runs
  EXPECT_EQ(dialogs.size(), 2) << "the window shows its one dialog either way";
  ASSERT_TRUE(test::waitUntil([&] { return service->state() == UpdateState::failed; }));
  // Counted once the service has failed: two calls gave two dialog requests but one fetch of the
  // manifest.
  EXPECT_EQ(manifestRequests, 1);
  container->dispose();
  UpdateGuard::instance().resetForTesting();
}

}  // namespace
}  // namespace pellbrook
