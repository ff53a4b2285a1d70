#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <optional>

#include "core/platform/frame_scheduler.h"

namespace pellbrook {

// An extra title-bar button a page puts left of the window buttons.
class DesktopWindowAction : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString icon MEMBER icon NOTIFY changed)
  Q_PROPERTY(QString tooltip MEMBER tooltip NOTIFY changed)
  // Invalid: the title bar's icon colour.
  Q_PROPERTY(QColor iconColor MEMBER iconColor NOTIFY changed)
 public:
  using QObject::QObject;
  QString icon;
  QString tooltip;
  QColor iconColor;

  Q_INVOKABLE void trigger() { emit triggered(); }

 signals:
  void changed();
  void triggered();
};

// The title-bar colours a page asks for; an invalid colour means "the default".
struct DesktopWindowChromeStyleData {
  QColor background;
  QColor foreground;
  QColor buttonBackground;
  QColor buttonHover;
  bool operator==(const DesktopWindowChromeStyleData&) const = default;
};

// What the pages of one window frame ask of its title bar. Each page part
// registers under its own owner; the newest active registration gives the
// colours, and the newest active one that has actions gives the actions.
class DesktopWindowChromeModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the window frame")
  Q_PROPERTY(bool hasStyle READ hasStyle NOTIFY changed)
  Q_PROPERTY(QColor styleBackground READ styleBackground NOTIFY changed)
  Q_PROPERTY(QColor styleForeground READ styleForeground NOTIFY changed)
  Q_PROPERTY(QColor styleButtonHover READ styleButtonHover NOTIFY changed)
  Q_PROPERTY(QList<QObject*> actions READ actionObjects NOTIFY changed)

 public:
  using QObject::QObject;

  void registerOwner(const void* owner, const QList<DesktopWindowAction*>& actions, bool active,
                     std::optional<DesktopWindowChromeStyleData> style);
  void unregisterOwner(const void* owner);
  std::optional<DesktopWindowChromeStyleData> style() const;
  QList<DesktopWindowAction*> actions() const;
  void dispose();
  bool disposed() const { return disposed_; }

  bool hasStyle() const { return style().has_value(); }
  QColor styleBackground() const;
  QColor styleForeground() const;
  QColor styleButtonHover() const;
  QList<QObject*> actionObjects() const;

 signals:
  void changed();

 private:
  struct Registration {
    QList<QPointer<DesktopWindowAction>> actions;
    std::optional<DesktopWindowChromeStyleData> style;
    bool active = false;
    int order = 0;
  };
  std::map<const void*, Registration> registrations_;
  int activationCounter_ = 0;
  bool disposed_ = false;
};

// The registration of one page part (an app bar's colours, an overlay's
// actions and colours) with its frame's chrome model. Changes are synced after
// the current frame, at most once per frame with the latest values; going away
// unregisters. Without an explicit `chrome` it registers with the frame it
// lies in: the nearest item above it that carries a `desktopWindowChrome`
// property (outside a frame it registers nowhere).
class DesktopWindowChromeRegistrar : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(pellbrook::DesktopWindowChromeModel* chrome READ chrome WRITE setChrome NOTIFY chromeChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(QColor background MEMBER background_ WRITE setBackground NOTIFY styleChanged)
  Q_PROPERTY(QColor foreground MEMBER foreground_ WRITE setForeground NOTIFY styleChanged)
  Q_PROPERTY(QColor buttonHoverColor MEMBER buttonHover_ WRITE setButtonHoverColor NOTIFY styleChanged)
  Q_PROPERTY(QQmlListProperty<pellbrook::DesktopWindowAction> actions READ actionList NOTIFY actionsChanged)

 public:
  explicit DesktopWindowChromeRegistrar(QObject* parent = nullptr);
  ~DesktopWindowChromeRegistrar() override;

  DesktopWindowChromeModel* chrome() const { return chrome_; }
  void setChrome(DesktopWindowChromeModel* chrome);
  bool active() const { return active_; }
  void setActive(bool active);
  void setBackground(const QColor& c);
  void setForeground(const QColor& c);
  void setButtonHoverColor(const QColor& c);
  void setActions(const QList<DesktopWindowAction*>& actions);
  QQmlListProperty<DesktopWindowAction> actionList();
  // Tests drive "after the frame" themselves.
  void setFrameScheduler(FrameScheduler scheduler) { afterFrame_ = std::move(scheduler); }
  // The model it is registered with now, if any.
  DesktopWindowChromeModel* registeredWith() const { return registeredWith_; }

  void classBegin() override {}
  void componentComplete() override { scheduleSync(); }

 signals:
  void chromeChanged();
  void activeChanged();
  void styleChanged();
  void actionsChanged();

 private:
  void scheduleSync();
  void sync();
  DesktopWindowChromeModel* frameChromeAbove() const;
  static void appendAction(QQmlListProperty<DesktopWindowAction>* list, DesktopWindowAction* action);
  static qsizetype actionCount(QQmlListProperty<DesktopWindowAction>* list);
  static DesktopWindowAction* actionAt(QQmlListProperty<DesktopWindowAction>* list, qsizetype i);
  static void clearActions(QQmlListProperty<DesktopWindowAction>* list);

  QPointer<DesktopWindowChromeModel> chrome_;
  QPointer<DesktopWindowChromeModel> registeredWith_;
  bool active_ = true;
  QColor background_, foreground_, buttonHover_;
  QList<DesktopWindowAction*> actions_;
  bool syncScheduled_ = false;
  FrameScheduler afterFrame_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pellbrook
