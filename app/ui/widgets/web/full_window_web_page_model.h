#pragma once

#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <memory>

#include "core/async/one_shot.h"
#include "core/platform/desktop_window_controller.h"
#include "ui/widgets/web/web_content_model.h"

namespace pellbrook {

// The full-window web page. After its entry transition it puts the window in
// full screen (remembering whether it was maximised), then loads. Esc leaves
// full screen; a toolbar slides in when the pointer touches the top edge and
// hides 1,200 ms after the pointer has left it. Closing the page restores a
// window it switched to full screen (maximised again if it was).
class FullWindowWebPageModel : public pellbrook::WebContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool showMockExamClose READ showMockExamClose WRITE setShowMockExamClose NOTIFY argumentsChanged)
  Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
  Q_PROPERTY(bool isFullscreen READ isFullscreen NOTIFY changed)
  Q_PROPERTY(bool toolbarVisible READ toolbarVisible NOTIFY changed)
  Q_PROPERTY(bool hintVisible READ hintVisible NOTIFY changed)

 public:
  static constexpr int kToolbarHideDelayMs = 1200;
  static constexpr int kHintMs = 1000;

  explicit FullWindowWebPageModel(QObject* parent = nullptr);
  ~FullWindowWebPageModel() override;

  bool showMockExamClose() const { return showMockExamClose_; }
  void setShowMockExamClose(bool show);
  QQuickWindow* window() const { return window_; }
  // The window whose state the page changes (a window-manager controller is made for it).
  void setWindow(QQuickWindow* window);
  // Tests: this controller instead of the window's.
  void setWindowController(DesktopWindowController* controller);

  bool isFullscreen() const { return isFullscreen_; }
  bool toolbarVisible() const { return toolbarVisible_; }
  bool hintVisible() const { return hintVisible_; }
  bool enteredFullscreen() const { return enteredFullscreen_; }

  void start();

  Q_INVOKABLE void showToolbar();
  Q_INVOKABLE void scheduleHideToolbar();
  Q_INVOKABLE void exitFullscreen();
  // The toolbar's "关闭": leaves full screen first, then the page.
  Q_INVOKABLE void closePage();
  // The mock-exam close button: as closePage in full screen, at once otherwise.
  Q_INVOKABLE void closeMockExamPage();

  QCoro::Task<> enterFullscreen();
  QCoro::Task<> leaveFullscreen();

 signals:
  void windowChanged();
  void leave();

 protected:
  void pageReady() override { start(); }
  QString loadedLogLine() const override { return QStringLiteral("✅ Windows WebView 加载指令已发送"); }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<> openAfterTransition();
  QCoro::Task<> closeAfterLeavingFullscreen();
  void setFlag(bool& flag, bool value);

  bool showMockExamClose_ = false;
  QPointer<QQuickWindow> window_;
  // The controller made for `window` (kept alive by a restore still running).
  std::shared_ptr<DesktopWindowController> ownController_;
  QPointer<DesktopWindowController> windowController_;
  bool isFullscreen_ = false;
  bool enteredFullscreen_ = false;
  bool enteringFullscreen_ = false;
  bool wasMaximized_ = false;
  bool toolbarVisible_ = false;
  bool hintVisible_ = false;
  bool started_ = false;
  bool keysRegistered_ = false;
  QTimer hideToolbarTimer_;
  QTimer hintTimer_;
  // Completes when the full-screen switch has finished: whether it switched.
  OneShot<bool> fullscreenEntry_;
};

}  // namespace pellbrook
