#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <set>

#include <QCoro/QCoroTask>

#include "data/areas/must_study/must_study_controller.h"
#include "data/areas/must_study/must_study_models.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// The must-study session: one card at a time, its knowledge (or the recall
// space), a one-question quiz, the result and the card the learning rules
// name next. Answers and favourites go through the subject's
// MustStudyController, which the dashboard below shares.
//
// Nothing shows until the page's entry transition has ended (`ready`). The
// card on screen is the asked-for one, else the one named next, else the
// first; it is set up afresh whenever its id or content hash changes, with an
// answer it already has in this round restored.
class MustStudySessionPageModel : public PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString subjectId READ subjectId WRITE setSubjectId NOTIFY argumentsChanged)
  Q_PROPERTY(QString cardId READ cardId WRITE setCardId NOTIFY argumentsChanged)
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(bool hasCard READ hasCard NOTIFY changed)
  Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY changed)
  Q_PROPERTY(bool isOffline READ isOffline NOTIFY changed)
  // Events the server kept refusing and why; "" for none.
  Q_PROPERTY(QString setAsideText READ setAsideText NOTIFY changed)
  // The card on screen.
  Q_PROPERTY(QString shownCardId READ shownCardId NOTIFY changed)
  Q_PROPERTY(QString chipText READ chipText NOTIFY changed)
  Q_PROPERTY(QString cardTitle READ cardTitle NOTIFY changed)
  Q_PROPERTY(QString cardSubtitle READ cardSubtitle NOTIFY changed)
  // {number, title, bulleted, segments: [{label, runs: [{text, highlighted}]}]}.
  Q_PROPERTY(QVariantList keyPoints READ keyPoints NOTIFY changed)
  // "" when there is none worth showing (mustStudyShownMnemonic).
  Q_PROPERTY(QString mnemonic READ mnemonic NOTIFY changed)
  // A mnemonic or a confusion to show below the answered quiz.
  Q_PROPERTY(bool hasMnemonicBox READ hasMnemonicBox NOTIFY changed)
  Q_PROPERTY(bool hasConfusion READ hasConfusion NOTIFY changed)
  Q_PROPERTY(QString confusionTitle READ confusionTitle NOTIFY changed)
  Q_PROPERTY(QString confusionContent READ confusionContent NOTIFY changed)
  Q_PROPERTY(bool knowledgeVisible READ knowledgeVisible NOTIFY changed)
  // The quiz.
  Q_PROPERTY(QString stem READ stem NOTIFY changed)
  Q_PROPERTY(bool isMultipleChoice READ isMultipleChoice NOTIFY changed)
  // {key, text, look ("plain", "selected", "right", "wrong"), spoken, selected}, by order.
  Q_PROPERTY(QVariantList options READ options NOTIFY changed)
  Q_PROPERTY(bool submitted READ submitted NOTIFY changed)
  Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
  Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
  Q_PROPERTY(bool correct READ correct NOTIFY changed)
  // The normalised right answer ("AC").
  Q_PROPERTY(QString rightAnswer READ rightAnswer NOTIFY changed)
  Q_PROPERTY(bool isComplete READ isComplete NOTIFY changed)
  Q_PROPERTY(QString nextText READ nextText NOTIFY changed)
  // "原题依据".
  Q_PROPERTY(bool sourceExpanded READ sourceExpanded NOTIFY changed)
  Q_PROPERTY(QString sourceExcerpt READ sourceExcerpt NOTIFY changed)
  Q_PROPERTY(QString sourceReference READ sourceReference NOTIFY changed)

 public:
  explicit MustStudySessionPageModel(QObject* parent = nullptr);
  MustStudySessionPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QString subjectId,
                            QString cardId, QObject* parent = nullptr);

  QString subjectId() const { return subjectId_; }
  void setSubjectId(const QString& subjectId);
  QString cardId() const { return askedCardId_; }
  void setCardId(const QString& cardId);

  bool ready() const { return ready_; }
  QString subtitle() const;
  bool hasCard() const { return card() != nullptr; }
  bool isFavorite() const;
  bool isOffline() const;
  QString setAsideText() const;
  QString shownCardId() const { return cardId_; }
  QString chipText() const;
  QString cardTitle() const;
  QString cardSubtitle() const;
  QVariantList keyPoints() const;
  QString mnemonic() const;
  bool hasMnemonicBox() const;
  bool hasConfusion() const;
  QString confusionTitle() const;
  QString confusionContent() const;
  bool knowledgeVisible() const { return knowledgeVisible_; }
  QString stem() const;
  bool isMultipleChoice() const;
  QVariantList options() const;
  bool submitted() const { return submitted_; }
  bool submitting() const { return submitting_; }
  bool canSubmit() const { return !submitted_ && !submitting_ && !selectedKeys_.empty(); }
  bool correct() const { return correct_; }
  QString rightAnswer() const;
  bool isComplete() const;
  QString nextText() const { return isComplete() ? QStringLiteral("完成") : QStringLiteral("下一题"); }
  bool sourceExpanded() const { return sourceExpanded_; }
  QString sourceExcerpt() const;
  QString sourceReference() const;

  // The card title's point size in a window `windowWidth` wide.
  Q_INVOKABLE int titlePointSize(double windowWidth) const;
  // A segment of `keyPoints` as styled text: its label bold in `labelColor`,
  // its highlighted runs bold in `highlight`.
  Q_INVOKABLE QString styledSegment(const QVariantMap& segment, const QColor& labelColor,
                                    const QColor& highlight) const;

  Q_INVOKABLE void toggleKnowledge();
  Q_INVOKABLE void toggleSource();
  // An option tapped: multiple choice flips the key, single choice submits it.
  Q_INVOKABLE void selectOption(const QString& key);
  // "提交答案".
  Q_INVOKABLE void submit();
  // "下一题" / "完成".
  Q_INVOKABLE void goNext();
  Q_INVOKABLE void toggleFavorite();
  // "重新加载".
  Q_INVOKABLE void refresh();

  QCoro::Task<> submitSelection();
  QCoro::Task<> toggleFavoriteOf(QString cardId);

 signals:
  void argumentsChanged();
  void changed();
  // "下一题" put another card up: the page scrolls back to its top.
  void scrollToTop();

 protected:
  void pageReady() override;
  void reload() override { refresh(); }

 private:
  const MustStudyViewState& viewState() const;
  const MustStudySnapshot* snapshot() const;
  const MustStudyCard* card() const;
  std::optional<MustStudyCardState> cardState() const;
  void start();
  void controllerChanged();
  // Chooses the card on screen and sets it up when it changed.
  void update();
  void resetForCard(const QString& cardId, qint64 round);
  qint64 elapsedMs() const;

  QString subjectId_;
  QString askedCardId_;
  std::shared_ptr<MustStudyController> controller_;
  state::Subscription subscription_;
  bool ready_ = false;
  QString cardId_;
  QString shownContentHash_;
  bool knowledgeVisible_ = true;
  bool submitted_ = false;
  bool submitting_ = false;
  bool correct_ = false;
  bool sourceExpanded_ = false;
  std::set<QString> selectedKeys_;
  qint64 shownAtMs_ = 0;
};

}  // namespace pellbrook
