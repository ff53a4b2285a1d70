#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

#include <QCoro/QCoroTask>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// The question update page: runs the update of the current subject with a
// percentage, tells the result, and leaves by itself (at once when the bank is
// up to date, through the restart notice when rows were written).
class QuestionUpdatePageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(double progress READ progress NOTIFY changed)
  Q_PROPERTY(int percent READ percent NOTIFY changed)
  // What the update is doing or how it ended. The status is "loading" while
  // it runs, "error" (with this text) when it failed, else "ready".
  Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
  Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY changed)
  Q_PROPERTY(QString dialogTitle READ dialogTitle CONSTANT)
  Q_PROPERTY(QString dialogText READ dialogText NOTIFY changed)

 public:
  explicit QuestionUpdatePageModel(QObject* parent = nullptr);
  // Tests: this container and router.
  QuestionUpdatePageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  QString title() const { return QStringLiteral("更新题库"); }
  double progress() const { return progress_; }
  int percent() const { return static_cast<int>(progress_ * 100); }
  const QString& progressText() const { return progressText_; }
  bool dialogOpen() const { return dialogOpen_; }
  QString dialogTitle() const { return QStringLiteral("更新完成"); }
  QString dialogText() const { return dialogText_; }

  // The page's first run (once its entry has finished) and the retry button.
  Q_INVOKABLE void start();
  // The dialog's "确定": closes the dialog, then the page.
  Q_INVOKABLE void confirmDialog();

  QCoro::Task<> startUpdate();

  // Tests: shorter waits before the dialog and before leaving.
  void setDelaysForTesting(std::chrono::milliseconds beforeDialog, std::chrono::milliseconds beforeClose);

 signals:
  void changed();

 protected:
  // The page's "重试".
  void reload() override { start(); }

 private:
  // The run ended in `text`.
  void fail(const QString& text);
  void updatePercent(double fraction);
  void showRestartDialog(const QString& text);
  void closePage();

  double progress_ = 0;
  QString progressText_ = QStringLiteral("正在检查更新...");
  bool running_ = false;
  bool dialogOpen_ = false;
  QString dialogText_;
  std::chrono::milliseconds beforeDialog_{500};
  std::chrono::milliseconds beforeClose_{2000};
};

}  // namespace pellbrook
