#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "services/update/update_service.h"

namespace pellbrook {

// The update panel's behaviour: texts, what the card, progress bar and buttons
// show in each state of the update service, and the two actions (check and
// restart). The QML panel only lays it out.
class UpdatePanelModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* service READ serviceObject WRITE setServiceObject NOTIFY serviceChanged)
  Q_PROPERTY(QString stateName READ stateName NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(QString emblem READ emblem NOTIFY changed)
  Q_PROPERTY(bool emblemFailed READ emblemFailed NOTIFY changed)
  Q_PROPERTY(bool successBadge READ successBadge NOTIFY changed)
  Q_PROPERTY(bool hasManifest READ hasManifest NOTIFY changed)
  Q_PROPERTY(QString versionName READ versionName NOTIFY changed)
  Q_PROPERTY(QString versionCodeText READ versionCodeText NOTIFY changed)
  Q_PROPERTY(QString cardStatusText READ cardStatusText NOTIFY changed)
  Q_PROPERTY(QString cardStatusKind READ cardStatusKind NOTIFY changed)
  Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
  Q_PROPERTY(bool showProgress READ showProgress NOTIFY changed)
  Q_PROPERTY(bool progressIndeterminate READ progressIndeterminate NOTIFY changed)
  Q_PROPERTY(double progressValue READ progressValue NOTIFY changed)
  Q_PROPERTY(QStringList releaseNotes READ releaseNotes NOTIFY changed)
  Q_PROPERTY(bool showFailureDetails READ showFailureDetails NOTIFY changed)
  Q_PROPERTY(QString failureDetails READ failureDetails NOTIFY changed)
  Q_PROPERTY(QString secondaryText READ secondaryText NOTIFY changed)
  Q_PROPERTY(bool secondaryEnabled READ secondaryEnabled NOTIFY changed)
  Q_PROPERTY(bool primaryVisible READ primaryVisible NOTIFY changed)
  Q_PROPERTY(QString primaryText READ primaryText NOTIFY changed)
  Q_PROPERTY(QString primaryIcon READ primaryIcon NOTIFY changed)
  Q_PROPERTY(bool primaryEnabled READ primaryEnabled NOTIFY changed)
  Q_PROPERTY(bool closable READ closable NOTIFY changed)
  // The panel's own brightness: follows `appDark` until toggled.
  Q_PROPERTY(bool appDark READ appDark WRITE setAppDark NOTIFY brightnessChanged)
  Q_PROPERTY(bool dark READ dark NOTIFY brightnessChanged)
  Q_PROPERTY(QString brightnessTooltip READ brightnessTooltip NOTIFY brightnessChanged)

 public:
  explicit UpdatePanelModel(QObject* parent = nullptr);

  QObject* serviceObject() const { return service_; }
  void setServiceObject(QObject* service);
  void setService(UpdateService* service);
  // Shows this state without a service (previews, screenshots).
  void setSnapshot(UpdateSnapshot snapshot);
  const UpdateSnapshot& snapshot() const { return snapshot_; }

  QString stateName() const;
  QString title() const;
  QString subtitle() const;
  QString emblem() const;
  bool emblemFailed() const { return is(UpdateState::failed); }
  bool successBadge() const;
  bool hasManifest() const { return snapshot_.manifest.has_value(); }
  QString versionName() const;
  QString versionCodeText() const;
  QString cardStatusText() const;
  QString cardStatusKind() const;
  QString sizeText() const;
  bool showProgress() const;
  bool progressIndeterminate() const;
  double progressValue() const;
  QStringList releaseNotes() const;
  bool showFailureDetails() const;
  // The service's failure in words for users ("更新失败：网络连接失败，…");
  // the technical text stays in the log.
  QString failureDetails() const;
  QString secondaryText() const;
  bool secondaryEnabled() const { return closable(); }
  bool primaryVisible() const { return !primaryText().isEmpty(); }
  QString primaryText() const;
  QString primaryIcon() const;
  bool primaryEnabled() const { return !is(UpdateState::installing); }
  bool closable() const { return !is(UpdateState::installing); }

  bool appDark() const { return appDark_; }
  void setAppDark(bool dark);
  bool dark() const { return brightnessOverride_.value_or(appDark_); }
  QString brightnessTooltip() const;
  Q_INVOKABLE void toggleBrightness();
  // Forgets the toggle (the dialog closed).
  Q_INVOKABLE void resetBrightness();

  // The primary button: restart in ready, check in failed, idle and succeeded.
  Q_INVOKABLE void runPrimaryAction();

 signals:
  void serviceChanged();
  void changed();
  void brightnessChanged();

 private:
  bool is(UpdateState state) const { return snapshot_.state == state; }
  // Downloaded fraction in 0..1, none when the size is unknown.
  std::optional<double> fraction() const;

  QPointer<UpdateService> service_;
  QMetaObject::Connection serviceConnection_;
  UpdateSnapshot snapshot_;
  bool appDark_ = false;
  std::optional<bool> brightnessOverride_;
};

}  // namespace pellbrook
