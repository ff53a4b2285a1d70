/*
 * Shows the figures held by srsUserStatsProvider and opens the study page for a deck. pageReady()
 * invalidates the provider and listens to it; each notification runs update(), which reads the
 * provider's present value and derives the today line, the figures and the page status from it.
 * reload() and a return to the page only invalidate, and the new result comes in through the
 * listener. The recommended decks are a fixed table that does not depend on the fetched data.
 */
#include "ui/pages/srs/srs_dashboard_page_model.h"

#include "data/areas/srs/srs_providers.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

struct RecommendedDeck {
  const char* title;
  const char* subtitle;
  const char* countText;
  const char* tone;
};

// openDeck() takes an index into this table and derives the deck's id from the title, so editing a
// title can also change which deck opens.
constexpr RecommendedDeck kDecks[] = {
    {"中国地理", "世界地理", "11张卡片", "orange"},
    {"上海地理", "中国地理", "9张卡片", "blue"},
};

QVariantMap figure(qint64 value, const QString& unit, const QString& label) {
  return {{QStringLiteral("value"), QString::number(value)},
          {QStringLiteral("unit"), unit},
          {QStringLiteral("label"), label}};
}

}  // namespace

SrsDashboardPageModel::SrsDashboardPageModel(QObject* parent) : PageModel(parent) {}

SrsDashboardPageModel::SrsDashboardPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                             QObject* parent)
    : PageModel(std::move(container), router, parent) {
  componentComplete();
}

QVariantList SrsDashboardPageModel::decks() const {
  QVariantList rows;
  for (const RecommendedDeck& deck : kDecks) {
    rows.append(QVariantMap{{QStringLiteral("title"), QString::fromUtf8(deck.title)},
                            {QStringLiteral("subtitle"), QString::fromUtf8(deck.subtitle)},
                            {QStringLiteral("countText"), QString::fromUtf8(deck.countText)},
                            {QStringLiteral("tone"), QString::fromLatin1(deck.tone)}});
  }
  return rows;
}

void SrsDashboardPageModel::pageReady() {
  if (!hasContainer()) return;
  // A visit shows today's figures, not those of an earlier visit.
  container()->invalidate(srsUserStatsProvider);
  listenToUserData(srsUserStatsProvider, [this](const auto&) { update(); });
  // Shows the provider's present state at once, without waiting for the listener to be called.
  update();
}

void SrsDashboardPageModel::reload() {
  if (hasContainer()) container()->invalidate(srsUserStatsProvider);
}

void SrsDashboardPageModel::pageShownAgain() { reload(); }

// The old user's figures must go here: update() keeps figures that are already shown while a fetch
// runs, so they would otherwise stay on screen for the next user.
void SrsDashboardPageModel::signedInUserChanged() {
  todayLine_.clear();
  figures_.clear();
  showLoading();
  emit changed();
}

// Data is asked for first, then an error. A value with neither is still loading, and the loading
// state is shown only when there are no figures yet, so a refresh does not blank the page.
void SrsDashboardPageModel::update() {
  const auto value = container()->read(srsUserStatsProvider);
  if (value.hasData()) {
    const SrsUserStats& s = value.value();
    // The lowest marker is filled first, so the count must come before the time: 12 cards and 8
    // minutes give "今日已学：12张卡片 8分钟".
    todayLine_ = QStringLiteral("今日已学：%1张卡片 %2分钟").arg(s.todayStudyCount).arg(s.todayStudyTime);
    figures_ = {figure(s.todayStudyTime, QStringLiteral("分钟"), QStringLiteral("学习时长")),
                figure(s.todayStudyCount, QStringLiteral("张"), QStringLiteral("新学卡片")),
                figure(s.pendingReviewCount, QStringLiteral("张"), QStringLiteral("复习卡片")),
                figure(s.streakDays, QStringLiteral("天"), QStringLiteral("累计学习"))};
    setPageStatus(PageStatus::Ready);
  } else if (value.hasError()) {
    const QString text = QStringLiteral("加载失败: ") + friendlyErrorMessage(value.error());
    showError(text);
  } else if (figures_.isEmpty()) {
    showLoading();
  }
  emit changed();
}

void SrsDashboardPageModel::startStudy() {
  openStudy(QString::fromLatin1(kStartDeckId), QString::fromUtf8(kStartDeckTitle));
}

void SrsDashboardPageModel::openDeck(int row) {
  // With two decks in the table only rows 0 and 1 pass; any other index is ignored instead of
  // reading outside the array.
  if (row < 0 || row >= static_cast<int>(std::size(kDecks))) return;
  const QString title = QString::fromUtf8(kDecks[row].title);
  openStudy(srsDeckIdOfTitle(title), title);
}

void SrsDashboardPageModel::openStudy(const QString& deckId, const QString& deckTitle) {
  if (!router()) return;
  router()->pushPage(QStringLiteral("SrsStudyPage"),
                     {{QStringLiteral("deckId"), deckId}, {QStringLiteral("deckTitle"), deckTitle}});
}

}  // namespace pellbrook
