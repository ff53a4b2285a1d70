#pragma once

#include <QMetaObject>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>

#include <optional>

#include "ui/widgets/common/question_image_loader.h"

namespace pellbrook {

// The state of one image of question HTML: its data at hand (from the loaded
// cache at once, else when its shared load ends), the frame's aspect ratio
// (known before the bytes whenever declared or seen before) and the failure.
class QuestionImageState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
  // 0 or less: none declared.
  Q_PROPERTY(qreal declaredAspectRatio READ declaredAspectRatioValue WRITE setDeclaredAspectRatio NOTIFY
                 declaredAspectRatioChanged)
  Q_PROPERTY(QVariant alt READ alt WRITE setAlt NOTIFY altChanged)
  Q_PROPERTY(Status status READ status NOTIFY stateChanged)
  Q_PROPERTY(qreal frameRatio READ frameRatio NOTIFY stateChanged)
  Q_PROPERTY(QString failureText READ failureText NOTIFY altChanged)

 public:
  enum class Status { Loading, Ready, Failed };
  Q_ENUM(Status)

  explicit QuestionImageState(QObject* parent = nullptr);

  QString source() const { return source_; }
  void setSource(const QString& source);
  qreal declaredAspectRatioValue() const { return declared_.value_or(0.0); }
  void setDeclaredAspectRatio(qreal ratio);
  QVariant alt() const { return alt_; }
  void setAlt(const QVariant& alt);

  Status status() const { return status_; }
  qreal frameRatio() const;
  QString failureText() const;
  // The bytes to show (empty unless Ready).
  QByteArray bytes() const { return status_ == Status::Ready && data_ ? data_->bytes : QByteArray(); }

  void classBegin() override {}
  void componentComplete() override;

 signals:
  void sourceChanged();
  void declaredAspectRatioChanged();
  void altChanged();
  void stateChanged();

 private:
  void reset();
  void apply();

  QString source_;
  std::optional<double> declared_;
  QVariant alt_;
  bool complete_ = false;

  std::optional<QuestionImageData> data_;
  std::optional<double> remembered_;
  QuestionImageLoadPtr load_;
  QMetaObject::Connection loadConnection_;
  Status status_ = Status::Loading;
};

}  // namespace pellbrook
