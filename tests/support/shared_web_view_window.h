/*
 * Drives web pages through the app's router and lets a test wait for what they show. SetUp starts
 * the file server, builds the container on overrides that use it and the recorders, then creates
 * the view and shows the window. A test then navigates `router`, finds the page with topPage or
 * its model with topModel, and checks it with helpers that poll up to kWebLimit. The web view and
 * the reduced-motion setting are process-wide, so TearDown resets both.
 */
#pragma once

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "core/platform/qml_engine_setup.h"
#include "core/platform/web_view/windows_web_view_impl.h"
#include "core/state/container.h"
#include "data/areas/videos/tencent_video_html_builder.h"
#include "support/quick_items.h"
#include "support/recording_platform.h"
#include "support/static_file_server.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/page_transitions.h"
#include "ui/page_model/page_scope.h"

namespace pellbrook::test {

// The pages that share the process-wide web view, in a shown window over the
// app's route table, with the real web engine. Links and copies are recorded;
// the video player's assets come from `files` (a server on 127.0.0.1).
class SharedWebViewWindowTest : public ::testing::Test {
 protected:
  // Web engine work on a busy machine: generous, never a fixed sleep.
  static constexpr std::chrono::seconds kWebLimit{90};

  void SetUp() override {
    WindowsWebViewImpl::reset();
    PageTransitions::instance().setReducedMotion(true);
    ASSERT_TRUE(files.listen());
    std::vector<state::Override> overrides;
    overrides.push_back(
        state::overrideWithValue(externalLinkOpenerProvider, std::static_pointer_cast<ExternalLinkOpener>(opener)));
    overrides.push_back(state::overrideWithValue(clipboardProvider, std::static_pointer_cast<Clipboard>(clipboard)));
    // The lambda reads playerLoadTries when the container calls it, not here, so a test can still
    // change the value until then. The origin has its port because listen has already run.
    overrides.push_back(videoPlayerAssetsProvider.overrideWith(
        [this](state::Ref&) { return VideoPlayerAssets{QString::fromLatin1(files.origin()), playerLoadTries}; }));
    container = std::make_shared<state::Container>(std::move(overrides));
    scope = std::make_unique<PageScope>(container, &router);
    configureQmlEngine(engine);
    PageScope::install(engine.rootContext(), scope.get());
    window.resize(900, 600);
    QQmlComponent component(&engine);
    component.setData("import Pellbrook\nRouterView { anchors.fill: parent }", QUrl());
    view = qobject_cast<QQuickItem*>(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    // Sets the visual parent, which `anchors.fill: parent` resolves to, but gives the window no
    // ownership; hence the delete in TearDown.
    view->setParentItem(window.contentItem());
    view->setSize(QSizeF(900, 600));
    view->setProperty("router", QVariant::fromValue(&router));
    window.show();
  }
  void TearDown() override {
    // The pages go first, while the container, scope and engine they were built on still exist.
    delete view;
    WindowsWebViewImpl::reset();
    // Released web views go before the engine that made them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    container->dispose();
    PageTransitions::instance().setReducedMotion(false);
  }

  QQuickItem* topPage() const {
    auto* navigator = findQuickItem(view, "rootNavigator");
    auto* routed = navigator ? navigator->property("currentItem").value<QQuickItem*>() : nullptr;
    return routed ? routed->property("item").value<QQuickItem*>() : nullptr;
  }
  // Null when no page is loaded, and also when the page's model is not a Model.
  template <typename Model>
  Model* topModel() const {
    QQuickItem* page = topPage();
    return page ? page->property("model").value<Model*>() : nullptr;
  }
  // Any status other than "loading" ends the wait, so true does not mean that the load succeeded.
  template <typename Model>
  static bool settled(Model* model) {
    return waitUntil([model] { return model->status() != QLatin1String("loading"); }, kWebLimit);
  }
  QString url(const char* path) const { return QString::fromLatin1(files.origin() + path); }
  // Whether the window shows a pixel of `colour` (the web engine draws late).
  bool showsColour(const QColor& colour) {
    return waitUntil(
        [&] {
          const QImage shot = window.grabWindow();
          // Samples every second pixel both ways, so a patch of 2 x 2 pixels is found but a single
          // pixel may be missed. The match is exact: a blended edge does not count.
          for (int y = 0; y < shot.height(); y += 2) {
            for (int x = 0; x < shot.width(); x += 2) {
              if (shot.pixelColor(x, y).rgb() == colour.rgb()) return true;
            }
          }
          return false;
        },
        kWebLimit);
  }
  // Evaluates `expression` in the page of `webView` and waits for its text.
  QString evaluate(QQuickItem* webView, const QString& expression) {
    // The page title carries the result back. With serial 3, `1 + 1` sets it to "eval3:2" and "2"
    // is returned. A new number for each call keeps an earlier title from being taken for this
    // answer.
    static int serial = 0;
    const QString tag = QStringLiteral("eval%1:").arg(++serial);
    QMetaObject::invokeMethod(webView, "runJavaScript",
                              Q_ARG(QString, QStringLiteral("document.title = '%1' + String(%2)").arg(tag, expression)));
    QString title;
    waitUntil(
        [&] {
          title = webView->property("title").toString();
          return title.startsWith(tag);
        },
        kWebLimit);
    // Empty on a timeout, but also for an expression whose text is empty.
    return title.startsWith(tag) ? title.mid(tag.size()) : QString();
  }

  StaticFileServer files;
  int playerLoadTries = 100;
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
  std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();
  std::shared_ptr<state::Container> container;
  // Members are destroyed in reverse order, so the window goes before the engine, and the scope
  // before the router it points to.
  AppRouter router{buildRouteTable()};
  std::unique_ptr<PageScope> scope;
  QQmlEngine engine;
  QQuickWindow window;
  QQuickItem* view = nullptr;
};

}  // namespace pellbrook::test
