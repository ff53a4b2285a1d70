/*
 * Loads one deck's cards, shows them one at a time and puts a log of each accepted rating into an
 * outbox. load() starts after the route transition and hands its cards to showCards(), which
 * resets the position, the face and the start time. rate() moves on at once and leaves the storing
 * to record(), which for the last card also submits the outbox and closes the page. The page can
 * go away during an await, so both coroutines check a guard before they touch members again.
 */
#include "ui/pages/srs/srs_study_page_model.h"

#include "core/async/clock.h"
#include "core/async/guard.h"
#include "core/async/holding.h"
#include "core/async/launch.h"
#include "data/areas/srs/srs_providers.h"
#include "utils/friendly_error.h"

namespace pellbrook {

SrsStudyPageModel::SrsStudyPageModel(QObject* parent) : PageModel(parent) {}

SrsStudyPageModel::SrsStudyPageModel(std::shared_ptr<state::Container> container, QString deckId, QString deckTitle,
                                     AppRouter* router, QObject* parent)
    : PageModel(std::move(container), router, parent), deckId_(std::move(deckId)), deckTitle_(std::move(deckTitle)) {
  componentComplete();
}

void SrsStudyPageModel::setDeckId(const QString& id) {
  if (id == deckId_) return;
  // Only stored here: load() reads the id through deck() when it starts, so cards already shown
  // stay until the next load.
  deckId_ = id;
  emit argumentsChanged();
}

void SrsStudyPageModel::setDeckTitle(const QString& title) {
  if (title == deckTitle_) return;
  deckTitle_ = title;
  emit argumentsChanged();
  // title() is built from the deck title but announces itself through changed(), so both signals
  // are needed.
  emit changed();
}

QString SrsStudyPageModel::deck() const { return deckId_.isEmpty() ? QString::fromLatin1(kDefaultDeck) : deckId_; }

QString SrsStudyPageModel::title() const {
  const QString name = deckTitle_.isEmpty() ? QStringLiteral("卡片学习") : deckTitle_;
  return hasCards() ? name + QLatin1Char(' ') + positionText() : name;
}

QString SrsStudyPageModel::caption() const { return flipped_ ? QStringLiteral("答案") : QStringLiteral("问题"); }

QString SrsStudyPageModel::cardText() const { return flipped_ ? backText() : frontText(); }

QString SrsStudyPageModel::frontText() const {
  // The index is valid whenever there are cards: showCards() sets it to 0 and rate() raises it
  // only while a further card exists.
  return hasCards() ? cards_[static_cast<std::size_t>(currentIndex_)].front : QString();
}

QString SrsStudyPageModel::backText() const {
  return hasCards() ? cards_[static_cast<std::size_t>(currentIndex_)].back : QString();
}

QVariantList SrsStudyPageModel::ratings() const {
  const auto button = [](const QString& label, int rating, const char* tone) {
    return QVariantMap{{QStringLiteral("label"), label},
                       {QStringLiteral("rating"), rating},
                       {QStringLiteral("tone"), QString::fromLatin1(tone)}};
  };
  return {button(QStringLiteral("忘记"), 1, "red"), button(QStringLiteral("困难"), 2, "orange"),
          button(QStringLiteral("一般"), 3, "blue"), button(QStringLiteral("简单"), 4, "green")};
}

QString SrsStudyPageModel::positionText() const {
  if (!hasCards()) return {};
  // The index counts from 0 and the text from 1: index 2 of 10 cards gives "3/10".
  return QStringLiteral("%1/%2").arg(currentIndex_ + 1).arg(cards_.size());
}

void SrsStudyPageModel::pageReady() {
  if (!hasContainer()) return;
  auto guard = guardOf(this);
  // The callback runs later, when the page may be gone, so it captures the guard and not the page
  // itself.
  scheduleAfterRouteTransition(this, [guard]() -> QCoro::Task<> {
    if (guard) launch(guard->load(), QStringLiteral("加载记忆卡片"));
    co_return;
  });
}

void SrsStudyPageModel::reload() {
  // A second load beside a running one could replace the cards and reset the position after study
  // has begun.
  if (!hasContainer() || loading_) return;
  launch(load(), QStringLiteral("加载记忆卡片"));
}

QCoro::Task<> SrsStudyPageModel::load() {
  auto alive = guardOf(this);
  loading_ = true;
  showLoading();
  const auto api = container()->read(srsApiServiceProvider);
  const QString deckId = deck();
  std::vector<SrsCard> cards;
  std::exception_ptr failure;
  try {
    auto reviewing = holding(api, api->getReviewCards(deckId));
    cards = co_await std::move(reviewing);
    // Without this check the second fetch would still be started for a page that is gone.
    if (!alive) co_return;
    // New cards only when nothing is due.
    if (cards.empty()) {
      auto fresh = holding(api, api->getNewCards(deckId));
      cards = co_await std::move(fresh);
    }
  } catch (...) {
    // Only kept here; showing it touches the page and has to wait for the guard check below.
    failure = std::current_exception();
  }
  if (!alive) co_return;
  // Cleared before the failure branch, otherwise reload() would refuse each retry after an error.
  loading_ = false;
  if (failure) {
    const QString text = QStringLiteral("加载卡片失败: ") + friendlyErrorMessage(failure);
    showError(text);
    showFailure(text);
    co_return;
  }
  showCards(std::move(cards));
}

void SrsStudyPageModel::showCards(std::vector<SrsCard> cards) {
  cards_ = std::move(cards);
  currentIndex_ = 0;
  flipped_ = false;
  animateFace_ = false;
  // The first card's time starts now, not before its load.
  cardShownAtMs_ = AppClock::get().nowMs();
  setPageStatus(cards_.empty() ? PageStatus::Empty : PageStatus::Ready);
  emit changed();
}

void SrsStudyPageModel::flip() {
  if (!hasCards()) return;
  flipped_ = !flipped_;
  animateFace_ = true;
  emit changed();
}

void SrsStudyPageModel::rate(int rating) {
  if (!hasCards() || rating < 1 || rating > 4 || !hasContainer()) return;
  const qint64 now = AppClock::get().nowMs();
  // Built before the index and the start time move on, since it needs the id and the time of the
  // card still shown. The integer division drops the remainder: 7900 ms count as 7 seconds.
  SrsStudyLog log{cards_[static_cast<std::size_t>(currentIndex_)].id, rating, (now - cardShownAtMs_) / 1000};
  // With 3 cards, index 2 is the last. Index and start time then stay as they are, so after a
  // failed submit the same card can be rated again, its time still counted from when it first
  // appeared.
  const bool last = currentIndex_ >= static_cast<int>(cards_.size()) - 1;
  if (!last) {
    ++currentIndex_;
    cardShownAtMs_ = now;
    flipped_ = false;
    animateFace_ = false;
    emit changed();
  }
  launch(record(std::move(log), last), QStringLiteral("提交学习记录"));
}

// rate() does not wait for this, so runs for several cards can overlap. The log comes by value
// because the coroutine outlives the call that made it.
QCoro::Task<> SrsStudyPageModel::record(SrsStudyLog log, bool last) {
  auto alive = guardOf(this);
  std::shared_ptr<SrsStudyLogOutbox> outbox;
  std::exception_ptr failure;
  try {
    auto opening = state::awaitFuture(*container(), srsStudyLogOutboxProvider);
    outbox = co_await std::move(opening);
    // Added before anything is sent, in the order given: the batch after the
    // last card holds every earlier rating.
    auto adding = holding(outbox, outbox->add(std::move(log)));
    co_await std::move(adding);
    if (last) {
      auto sending = holding(outbox, outbox->submitPending());
      co_await std::move(sending);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // The guard is tested first because closed_ belongs to the page. A run for an earlier card ends
  // here; only the last card's run reports an outcome, and only while the page is still open.
  if (!alive || !last || closed_) co_return;
  if (failure) {
    showFailure(QStringLiteral("提交失败: ") + friendlyErrorMessage(failure));
    co_return;
  }
  showMessage(QStringLiteral("学习记录已提交"));
  close();
}

void SrsStudyPageModel::close() {
  if (closed_) return;
  // Set before the pop, so that the cross and a finished submit together pop one page and not also
  // the one below it.
  closed_ = true;
  if (router()) router()->pop();
}

}  // namespace pellbrook
