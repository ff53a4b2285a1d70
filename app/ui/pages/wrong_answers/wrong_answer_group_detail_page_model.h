#pragma once

#include <QHash>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

#include "data/areas/spaced_review/review_scheduler.h"
#include "data/areas/wrong_answers/wrong_answers_providers.h"
#include "data/models/question_bank_models.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// One group of the wrong-answer book: its questions one by one (each opens a
// preview) and a button that practises the whole group. A practice started
// here never drops questions from the book.
class WrongAnswerGroupDetailPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  // The page's arguments: {key, title, count, questionIds}.
  Q_PROPERTY(QVariantMap group READ group WRITE setGroup NOTIFY groupChanged)
  Q_PROPERTY(QString title READ title NOTIFY groupChanged)
  Q_PROPERTY(QString description READ description NOTIFY groupChanged)
  Q_PROPERTY(QString practiseText READ practiseText NOTIFY groupChanged)
  // At least one of the group's questions is in the local bank.
  Q_PROPERTY(bool canPractise READ canPractise NOTIFY changed)
  // {id, number, typeLabel, text, schedule, mastered}: schedule is the next review
  // ("3 天后复习", "今天", "已掌握"), "" for a question without a card.
  Q_PROPERTY(QVariantList questions READ questions NOTIFY changed)

 public:
  explicit WrongAnswerGroupDetailPageModel(QObject* parent = nullptr);
  // Tests: a container of their own.
  WrongAnswerGroupDetailPageModel(std::shared_ptr<state::Container> container, QuestionGroup group,
                                  AppRouter* router, QObject* parent = nullptr);

  // The arguments of the page for a group (what `group` reads back).
  static QVariantMap arguments(const QuestionGroup& group);

  QVariantMap group() const { return arguments(group_); }
  void setGroup(const QVariantMap& group);
  QString title() const { return group_.name; }
  QString description() const;
  QString practiseText() const;
  bool canPractise() const { return !found_.empty(); }
  QVariantList questions() const;

  Q_INVOKABLE void practiseAll();
  Q_INVOKABLE void openQuestion(int row);

 signals:
  void groupChanged();
  void changed();

 protected:
  void pageReady() override { reload(); }
  // Reads the group's questions (again: the error view's "重试").
  void reload() override;

 private:
  QCoro::Task<> load(int run);

  QuestionGroup group_;
  std::vector<Question> found_;
  QHash<QString, ReviewSchedule> schedules_;
  int run_ = 0;  // a newer load makes the older one's result stale
};

}  // namespace pellbrook
