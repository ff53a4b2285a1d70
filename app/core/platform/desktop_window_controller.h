#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace pellbrook {

// The native window work the custom frame needs: state questions, moving,
// resizing, minimise / maximise / restore, close, and the window's state
// changes as signals. Every operation completes when the window manager has
// taken it.
class DesktopWindowController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the window frame")
 public:
  using QObject::QObject;

  virtual QCoro::Task<bool> isMaximized() = 0;
  virtual QCoro::Task<bool> isFullScreen() = 0;
  // Lets the window manager move the window with the pointer.
  virtual QCoro::Task<> startDragging() = 0;
  // Lets the window manager resize the window from these edges with the pointer.
  virtual QCoro::Task<> startResizing(Qt::Edges edges) = 0;
  virtual QCoro::Task<> close() = 0;
  virtual QCoro::Task<> maximize() = 0;
  virtual QCoro::Task<> unmaximize() = 0;
  virtual QCoro::Task<> minimize() = 0;
  virtual QCoro::Task<> setFullScreen(bool fullScreen) = 0;

 signals:
  void maximized();
  void unmaximized();
  void enteredFullScreen();
  void leftFullScreen();
};

// Over a Qt window. A window that has gone away answers "no" and ignores requests.
class WindowManagerDesktopWindowController final : public DesktopWindowController {
  Q_OBJECT
 public:
  explicit WindowManagerDesktopWindowController(QWindow* window, QObject* parent = nullptr);

  QCoro::Task<bool> isMaximized() override;
  QCoro::Task<bool> isFullScreen() override;
  QCoro::Task<> startDragging() override;
  QCoro::Task<> startResizing(Qt::Edges edges) override;
  QCoro::Task<> close() override;
  QCoro::Task<> maximize() override;
  QCoro::Task<> unmaximize() override;
  QCoro::Task<> minimize() override;
  QCoro::Task<> setFullScreen(bool fullScreen) override;

 private:
  void onWindowStateChanged(Qt::WindowState state);

  QPointer<QWindow> window_;
  Qt::WindowStates lastState_;
};

}  // namespace pellbrook
