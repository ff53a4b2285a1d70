#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "core/platform/desktop_window_controller.h"
#include "ui/widgets/window/desktop_window_chrome.h"

namespace pellbrook {

// The behaviour of the window frame: its chrome model, whether the window is
// maximised or in full screen (the title bar hides in full screen), and the
// window buttons. Give it a controller, or a window to make one for.
//
// Full screen counts only while the window also covers its screen: a system
// that takes the state but leaves the window as it was (no window manager)
// keeps the title bar, and with it the window's own buttons.
class DesktopWindowFrameModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY controllerChanged)
  Q_PROPERTY(pellbrook::DesktopWindowController* controller READ controller NOTIFY controllerChanged)
  Q_PROPERTY(pellbrook::DesktopWindowChromeModel* chrome READ chrome CONSTANT)
  Q_PROPERTY(bool maximized READ maximized NOTIFY maximizedChanged)
  Q_PROPERTY(bool fullScreen READ fullScreen NOTIFY fullScreenChanged)
  Q_PROPERTY(bool toggling READ toggling NOTIFY togglingChanged)

 public:
  explicit DesktopWindowFrameModel(QObject* parent = nullptr);
  ~DesktopWindowFrameModel() override;

  QQuickWindow* window() const { return window_; }
  void setWindow(QQuickWindow* window);
  DesktopWindowController* controller() const { return controller_; }
  // Takes a controller (tests give a fake); asks for the window's state at once.
  void setController(DesktopWindowController* controller);
  DesktopWindowChromeModel* chrome() const { return chrome_; }
  bool maximized() const { return maximized_; }
  bool fullScreen() const { return fullScreen_; }
  bool toggling() const { return toggling_; }

  // Maximises or restores; ignored while a toggle runs. A failure clears the
  // guard and is passed on.
  QCoro::Task<> toggleMaximize();

  // For the title bar and its buttons; failures end up in the log.
  Q_INVOKABLE void requestToggleMaximize();
  Q_INVOKABLE void minimize();
  Q_INVOKABLE void close();
  Q_INVOKABLE void startDragging();
  Q_INVOKABLE void startResizing(int edges);

 signals:
  void controllerChanged();
  void maximizedChanged();
  void fullScreenChanged();
  void togglingChanged();

 private:
  QCoro::Task<> readInitialState();
  void setMaximized(bool value);
  void setFullScreenState(bool value);
  void updateFullScreen();
  bool coversScreen() const;
  void setToggling(bool value);

  QPointer<QQuickWindow> window_;
  QPointer<DesktopWindowController> controller_;
  DesktopWindowChromeModel* chrome_;
  bool maximized_ = false;
  bool fullScreen_ = false;
  // What the window system reports, whatever the window's size.
  bool fullScreenState_ = false;
  QList<QMetaObject::Connection> watchingWindow_;
  bool toggling_ = false;
  QList<QMetaObject::Connection> listening_;
};

}  // namespace pellbrook
