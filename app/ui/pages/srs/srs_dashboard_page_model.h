#pragma once

#include <QString>
#include <QVariantList>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// The flash-card dashboard "学习": the user's figures of today and two
// recommended decks. The figures are the signed-in user's and are fetched
// again on every visit (also when the study page over it closes) and on
// "重新加载".
class SrsDashboardPageModel : public PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString todayLine READ todayLine NOTIFY changed)
  // {value, unit, label} for each of the four figures.
  Q_PROPERTY(QVariantList figures READ figures NOTIFY changed)
  // {title, subtitle, countText, tone} for each recommended deck.
  Q_PROPERTY(QVariantList decks READ decks CONSTANT)

 public:
  // The deck the banner's "开始学习" opens.
  static constexpr const char* kStartDeckId = "deck_1";
  static constexpr const char* kStartDeckTitle = "中国地理";

  explicit SrsDashboardPageModel(QObject* parent = nullptr);
  SrsDashboardPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  QString todayLine() const { return todayLine_; }
  QVariantList figures() const { return figures_; }
  QVariantList decks() const;

  // "开始学习".
  Q_INVOKABLE void startStudy();
  // A recommended deck: its title, its id from the title.
  Q_INVOKABLE void openDeck(int row);

 signals:
  void changed();

 protected:
  void pageReady() override;
  void reload() override;
  void pageShownAgain() override;
  void signedInUserChanged() override;

 private:
  void update();
  void openStudy(const QString& deckId, const QString& deckTitle);

  QString todayLine_;
  QVariantList figures_;
};

}  // namespace pellbrook
