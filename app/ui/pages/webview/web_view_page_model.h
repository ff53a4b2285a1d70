#pragma once

#include "ui/widgets/web/web_content_model.h"

namespace pellbrook {

// The ordinary web page: an app bar over the content. Loading starts after
// the route's entry transition. The first back attempt marks the page
// poppable and leaves after the next frame; repeated presses meanwhile do
// nothing.
class WebViewPageModel : public pellbrook::WebContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString learningUserScope READ learningUserScope WRITE setLearningUserScope NOTIFY argumentsChanged)
  Q_PROPERTY(QString loadingText READ loadingText NOTIFY argumentsChanged)
  Q_PROPERTY(bool canPop READ canPop NOTIFY changed)

 public:
  using WebContentModel::WebContentModel;
  ~WebViewPageModel() override;

  const QString& learningUserScope() const { return learningUserScope_; }
  void setLearningUserScope(const QString& scope);
  QString loadingText() const;
  bool canPop() const { return canPop_; }

  Q_INVOKABLE void handleBack();
  // Starts loading after the entry transition (QML does it on completion).
  void start();

 signals:
  // The page should leave its navigator now.
  void leave();

 protected:
  void pageReady() override { start(); }
  QString loadedLogLine() const override { return QStringLiteral("✅ Windows WebView 加载成功"); }

 private:
  QCoro::Task<> runBack();

  QString learningUserScope_;
  bool canPop_ = false;
  bool handlingBack_ = false;
  bool started_ = false;
};

}  // namespace pellbrook
