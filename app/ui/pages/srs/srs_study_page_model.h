#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/areas/srs/srs_records.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// One deck's study: the review cards due, else its new cards, one at a time.
// A tap flips the card; each of the four ratings (always enabled) records how
// long the card was shown, in whole seconds from the moment it appeared, and
// moves on. After the last card the pending ratings go out in one batch; the
// page closes when the server took it and stays on the last card when it did
// not (rating it again adds a log and sends everything pending).
class SrsStudyPageModel : public PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString deckId READ deckId WRITE setDeckId NOTIFY argumentsChanged)
  Q_PROPERTY(QString deckTitle READ deckTitle WRITE setDeckTitle NOTIFY argumentsChanged)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(bool hasCards READ hasCards NOTIFY changed)
  Q_PROPERTY(bool flipped READ flipped NOTIFY changed)
  Q_PROPERTY(QString caption READ caption NOTIFY changed)
  Q_PROPERTY(QString cardText READ cardText NOTIFY changed)
  Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
  // Both faces of the card shown, for the cross-fade between them.
  Q_PROPERTY(QString frontText READ frontText NOTIFY changed)
  Q_PROPERTY(QString backText READ backText NOTIFY changed)
  // A flip fades; a new card appears on its front at once.
  Q_PROPERTY(bool animateFace READ animateFace NOTIFY changed)
  // {label, rating, tone} of the four rating buttons.
  Q_PROPERTY(QVariantList ratings READ ratings CONSTANT)

 public:
  static constexpr const char* kDefaultDeck = "default";

  explicit SrsStudyPageModel(QObject* parent = nullptr);
  SrsStudyPageModel(std::shared_ptr<state::Container> container, QString deckId, QString deckTitle, AppRouter* router,
                    QObject* parent = nullptr);

  QString deckId() const { return deckId_; }
  void setDeckId(const QString& id);
  QString deckTitle() const { return deckTitle_; }
  void setDeckTitle(const QString& title);
  // The deck asked for: `deckId`, else "default".
  QString deck() const;
  // The deck title (else "卡片学习"), then " i/n" once cards are shown.
  QString title() const;
  bool hasCards() const { return !cards_.empty(); }
  bool flipped() const { return flipped_; }
  QString caption() const;
  QString cardText() const;
  QString positionText() const;
  QString frontText() const;
  QString backText() const;
  bool animateFace() const { return animateFace_; }
  QVariantList ratings() const;
  int currentIndex() const { return currentIndex_; }
  const std::vector<SrsCard>& cards() const { return cards_; }

  // A tap on the card: the other face.
  Q_INVOKABLE void flip();
  // 1 忘记, 2 困难, 3 一般, 4 简单.
  Q_INVOKABLE void rate(int rating);
  // The cross in the app bar.
  Q_INVOKABLE void close();

 signals:
  void argumentsChanged();
  void changed();

 protected:
  void pageReady() override;
  void reload() override;

 private:
  QCoro::Task<> load();
  QCoro::Task<> record(SrsStudyLog log, bool last);
  void showCards(std::vector<SrsCard> cards);

  QString deckId_;
  QString deckTitle_;
  std::vector<SrsCard> cards_;
  int currentIndex_ = 0;
  bool flipped_ = false;
  bool animateFace_ = false;
  qint64 cardShownAtMs_ = 0;
  bool loading_ = false;
  // Closed after its batch went out: a later batch neither speaks nor closes again.
  bool closed_ = false;
};

}  // namespace pellbrook
