#pragma once

#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "ui/page_model/delete_confirming_page_model.h"
#include "data/areas/ai_practice/ai_practice_request.h"
#include "data/areas/ai_practice/ai_practice_stats.h"
#include "data/areas/attempts/attempt_records.h"

namespace pellbrook {

// The AI practice page ("AI 智能刷题"): the filter (keyword, answer state,
// question type, quantity) and its start, then the statistics of the user's
// AI attempts and their list, each continued, reviewed or deleted (asked
// first: "确认删除"). The filter lives as long as the page. The page's status
// and errorText are those of the attempt list, the one part that loads.
class AiPracticeFilterPageModel : public pellbrook::DeleteConfirmingPageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString keyword READ keyword WRITE setKeyword NOTIFY filterChanged)
  // Positions in stateChoices / typeChoices.
  Q_PROPERTY(int questionState READ questionState WRITE setQuestionState NOTIFY filterChanged)
  Q_PROPERTY(int questionType READ questionType WRITE setQuestionType NOTIFY filterChanged)
  Q_PROPERTY(double quantity READ quantity WRITE setQuantity NOTIFY filterChanged)
  Q_PROPERTY(QString quantityText READ quantityText NOTIFY filterChanged)
  Q_PROPERTY(QStringList stateChoices READ stateChoices CONSTANT)
  // 全部, 选择, 案例, and 论文 for an advanced subject.
  Q_PROPERTY(QStringList typeChoices READ typeChoices NOTIFY filterChanged)
  // A start is asking for the set's questions.
  Q_PROPERTY(bool starting READ starting NOTIFY startingChanged)
  // attempts, answered, right, accuracyText (texts; "—" while unknown)
  Q_PROPERTY(QVariantMap stats READ stats NOTIFY historyChanged)
  // Rows: id, title, timeText, progressText, accuracyText, busy
  Q_PROPERTY(QVariantList entries READ entries NOTIFY historyChanged)

 public:
  explicit AiPracticeFilterPageModel(QObject* parent = nullptr);
  AiPracticeFilterPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  QString keyword() const { return keyword_; }
  void setKeyword(const QString& keyword);
  int questionState() const { return static_cast<int>(state_); }
  void setQuestionState(int position);
  int questionType() const { return static_cast<int>(type_); }
  void setQuestionType(int position);
  double quantity() const { return quantity_; }
  void setQuantity(double quantity);
  QString quantityText() const;
  QStringList stateChoices() const;
  QStringList typeChoices() const;
  bool starting() const { return starting_; }
  QVariantMap stats() const;
  QVariantList entries() const;

  // The request the filter stands for now.
  AiPracticeRequest request(const QString& subjectId) const;

  // 开始智能练题: asks for the set and opens it; a second press while one runs does nothing.
  Q_INVOKABLE void start();
  QCoro::Task<> startTask();
  QCoro::Task<> loadHistory();
  Q_INVOKABLE void continueAttempt(const QString& id);
  QCoro::Task<> continueTask(QString id);
  Q_INVOKABLE void review(const QString& id);
  QCoro::Task<> deleteTask(QString id);

 signals:
  void filterChanged();
  void startingChanged();
  void historyChanged();

 protected:
  void pageReady() override;
  // The error view's "重试": the attempt list is read again.
  void reload() override;
  void signedInUserChanged() override;
  // Not while the attempt is being continued or deleted.
  bool mayAskDelete(const QString& id) const override { return !busy_.contains(id); }
  void deleteConfirmed(const QString& id) override;

 private:
  struct Entry {
    PracticeAttempt attempt;
    AiPracticeHistorySummary summary;
  };
  std::optional<QString> currentSubjectId() const;
  const Entry* entry(const QString& id) const;
  QCoro::Task<Entry> buildEntry(PracticeAttempt attempt);
  void setStarting(bool on);
  // The attempt list changed: the page's status follows it.
  void historyUpdated();

  QString keyword_;
  AiQuestionState state_ = AiQuestionState::all;
  AiQuestionType type_ = AiQuestionType::all;
  double quantity_ = 50.0;
  bool essayOffered_ = false;
  bool starting_ = false;      // asking for the set's questions (the button shows it)
  bool startRunning_ = false;  // from the press until the opened practice closes

  std::vector<Entry> entries_;
  AiPracticeAggregateStats aggregate_;
  bool historyLoading_ = true;
  QString historyError_;
  int loadNumber_ = 0;  // only the newest load's answer is shown
  QSet<QString> busy_;  // attempts being continued or deleted
};

}  // namespace pellbrook
