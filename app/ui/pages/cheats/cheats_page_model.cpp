/*
 * Turns a list of articles into rows for the view, with tabs that filter locally and orders that
 * are handed to the list. makeList() builds the list from the service and a callback that looks up
 * the current subject, and listChanged() rebuilds the rows and picks the page status from the
 * list's state. Choosing a tab runs that same method without a request, while a pull, a return to
 * the page or a change of user refreshes the list.
 */
#include "ui/pages/cheats/cheats_page_model.h"

#include "data/areas/cheats/cheats_service.h"
#include "data/storage/subject_providers.h"
#include "ui/theme/app_theme.h"
#include "utils/content_decoding.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

// The badge's tone (a MarkTone), which the theme colours.
int heatTone(CheatHotBadge::Heat heat) {
  switch (heat) {
    case CheatHotBadge::Heat::hot: return static_cast<int>(MarkTone::Orange);
    case CheatHotBadge::Heat::hotter: return static_cast<int>(MarkTone::DeepOrange);
    case CheatHotBadge::Heat::hottest: return static_cast<int>(MarkTone::Red);
  }
  // Reached by a heat outside the three cases; cheatRow() gives the same grey to a row without a
  // badge.
  return static_cast<int>(MarkTone::Grey);
}

QVariantMap cheatRow(const CheatItem& item) {
  const auto badge = cheatHotBadge(item.hotLevel);
  return QVariantMap{
      {QStringLiteral("id"), item.id},
      {QStringLiteral("title"), item.title},
      {QStringLiteral("preview"), markdownContentToPlainText(item.contentPreview)},
      {QStringLiteral("pinned"), item.isTop},
      {QStringLiteral("badge"), badge ? badge->text : QString()},
      {QStringLiteral("badgeTone"), badge ? heatTone(badge->heat) : static_cast<int>(MarkTone::Grey)},
      {QStringLiteral("pinnedTone"), static_cast<int>(MarkTone::Red)},
      {QStringLiteral("viewCount"), item.viewCount},
      {QStringLiteral("likeCount"), item.likeCount},
      {QStringLiteral("liked"), item.hasLiked},
  };
}

}  // namespace

CheatsPageModel::CheatsPageModel(QObject* parent) : PagedListPageModel(parent) {}

CheatsPageModel::CheatsPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent)
    : PagedListPageModel(std::move(container), router, parent) {
  componentComplete();
}

CheatsPageModel::~CheatsPageModel() = default;

std::shared_ptr<CheatList> CheatsPageModel::makeList() {
  buildCategories();
  // The callback holds the container weakly so that the list does not keep it alive. It looks the
  // subject up on each call, and gives an empty id when the container is gone or disposed or no
  // subject is chosen.
  std::weak_ptr<state::Container> weak = container();
  return std::make_shared<CheatList>(container()->read(cheatsServiceProvider), [weak]() {
    auto c = weak.lock();
    if (!c || c->isDisposed()) return QString();
    const auto& subject = c->read(currentSubjectProvider)->subject();
    return subject ? subject->id : QString();
  });
}

void CheatsPageModel::buildCategories() {
  categories_ = cheatCategories(container()->read(currentSubjectProvider)->subject());
}

void CheatsPageModel::reload() {
  if (!list_ || !hasContainer()) return;
  buildCategories();
  list_->refresh();
  emit changed();
}

void CheatsPageModel::pageShownAgain() {
  if (list_) list_->refresh();
}

void CheatsPageModel::signedInUserChanged() {
  if (list_) list_->refresh();
}

void CheatsPageModel::listChanged() {
  const auto& s = list_->state();
  rows_.clear();
  for (const CheatItem& item : cheatsInCategory(s.items, categoryId_)) rows_.push_back(cheatRow(item));
  // listChanged() also runs on a tab change, while an old error may still be set. The flag lets
  // one failure speak once, and a new load clears it.
  if (s.isLoading) failureShown_ = false;
  if (s.isLoading || (!s.loadedOnce && !s.error)) {
    // The first load, or a retry from the error view; a reload over articles keeps them.
    if (s.items.empty()) showLoading();
  } else if (s.error && s.items.empty()) {
    showError(friendlyErrorMessage(*s.error, QStringLiteral("秘籍列表加载失败，请稍后重试")));
    failureShown_ = true;
  } else {
    if (s.error && !failureShown_) {
      failureShown_ = true;
      showFailure(QStringLiteral("加载失败: ") + friendlyErrorMessage(*s.error));
    }
    // Empty goes by the rows, not the loaded items: ten articles with none in the chosen tab give
    // Empty, yet a failed reload is then still a snack bar.
    setPageStatus(rows_.isEmpty() ? PageStatus::Empty : PageStatus::Ready);
  }
  emit changed();
}

QVariantList CheatsPageModel::categories() const {
  QVariantList out;
  for (const CheatCategory& c : categories_) {
    out.push_back(QVariantMap{{QStringLiteral("id"), c.id}, {QStringLiteral("label"), c.shortName}});
  }
  return out;
}

QVariantList CheatsPageModel::sortChoices() {
  QVariantList choices;
  // The labels are UTF-8, so they need fromUtf8; fromLatin1 would turn each of their bytes into a
  // character of its own.
  for (const auto& [key, label] : {std::pair{cheat_sort::kDefault, "默认"}, std::pair{cheat_sort::kLatest, "最新"},
                                   std::pair{cheat_sort::kMostLiked, "最多赞"}}) {
    choices.push_back(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                                  {QStringLiteral("label"), QString::fromUtf8(label)}});
  }
  return choices;
}

QString CheatsPageModel::sortBy() const {
  return list_ ? list_->sortBy() : QString::fromLatin1(cheat_sort::kDefault);
}

bool CheatsPageModel::refreshing() const {
  // False during the first load, which has the loading view instead.
  return list_ && list_->state().isLoading && list_->state().loadedOnce;
}

void CheatsPageModel::chooseCategory(const QString& categoryId) {
  // listChanged() dereferences list_, so a choice made before the list exists is ignored.
  if (categoryId == categoryId_ || !list_) return;
  categoryId_ = categoryId;
  listChanged();
}

void CheatsPageModel::chooseSort(const QString& sortBy) {
  if (list_) list_->chooseSort(sortBy);
}

void CheatsPageModel::released(qreal overshoot) {
  if (overshoot >= kPullDistance) reload();
}

void CheatsPageModel::openCheat(const QString& cheatId) {
  if (router()) router()->push(QStringLiteral("/cheats/detail/") + cheatId);
}

}  // namespace pellbrook
