#pragma once

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <QCoro/QCoroTask>

#include "data/models/question_bank_models.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// One question of the local bank, read only: its type, text, options (the
// right ones marked), analysis and right answer, and a button that practises
// it alone.
class SingleQuestionPreviewPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString questionId READ questionId WRITE setQuestionId NOTIFY argumentsChanged)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY argumentsChanged)
  Q_PROPERTY(QString practiceTitle READ practiceTitle WRITE setPracticeTitle NOTIFY argumentsChanged)
  Q_PROPERTY(QString actionLabel READ actionLabel WRITE setActionLabel NOTIFY argumentsChanged)
  // "loading", "error" or "ready"
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(QString typeText READ typeText NOTIFY changed)
  Q_PROPERTY(QString stem READ stem NOTIFY changed)
  // [{key, content, right}] in stored order
  Q_PROPERTY(QVariantList options READ options NOTIFY changed)
  Q_PROPERTY(QString analysis READ analysis NOTIFY changed)
  Q_PROPERTY(QString rightAnswer READ rightAnswer NOTIFY changed)

 public:
  explicit SingleQuestionPreviewPageModel(QObject* parent = nullptr) : PageModel(parent) {}
  // Tests: ends with componentComplete(), as QML would.
  SingleQuestionPreviewPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QString questionId,
                                 QString title, QString practiceTitle, QObject* parent = nullptr);

  const QString& questionId() const { return questionId_; }
  void setQuestionId(const QString& id);
  const QString& title() const { return title_; }
  void setTitle(const QString& title);
  const QString& practiceTitle() const { return practiceTitle_; }
  void setPracticeTitle(const QString& title);
  const QString& actionLabel() const { return actionLabel_; }
  void setActionLabel(const QString& label);

  QString status() const { return status_; }
  QString errorText() const { return errorText_; }
  QString typeText() const;
  QString stem() const;
  QVariantList options() const { return options_; }
  QString analysis() const;
  QString rightAnswer() const;

  QCoro::Task<> load();
  Q_INVOKABLE void reload();
  // Practises this one question.
  Q_INVOKABLE void practise();

 signals:
  void argumentsChanged();
  void changed();

 protected:
  void pageReady() override { reload(); }

 private:
  QString questionId_;
  QString title_;
  QString practiceTitle_;
  QString actionLabel_ = QStringLiteral("练这道题");
  QString status_ = QStringLiteral("loading");
  QString errorText_;
  std::optional<Question> question_;
  QVariantList options_;
  int generation_ = 0;
};

}  // namespace pellbrook
