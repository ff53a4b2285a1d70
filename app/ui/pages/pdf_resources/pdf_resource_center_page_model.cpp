/*
 * Joins the current subject's catalogue with its online manifest into one list and turns that list
 * into row maps, chips and counts for the page. A load fills rows_; the category, the keyword and
 * the busy marks then decide what showRows() pushes to shownRows_, and a change to one of them
 * calls it again. Loads are asynchronous and may overlap, so loadSerial_ picks the one that
 * counts, while pendingSubjectId_ and loadedSubjectId_ stop repeated subject notifications from
 * starting repeated loads. Preview and download run as separate tasks, each on its own copy of a
 * row.
 */
#include "ui/pages/pdf_resources/pdf_resource_center_page_model.h"

#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/platform/clipboard.h"
#include "core/platform/external_links.h"
#include "data/areas/pdf_resources/pdf_resource_loading.h"
#include "data/storage/subject_providers.h"
#include "ui/navigation/route_pages.h"
#include "ui/theme/app_theme.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

// Joined to a row's key to form its busy mark. isBusy() and the two tasks must build the mark the
// same way, or a button would never show as busy.
const QString kPreviewAction = QStringLiteral(":preview");
const QString kDownloadAction = QStringLiteral(":download");
const QString kLoadFailedFallback = QStringLiteral("资料加载失败，请稍后重试");
const QString kOpenFailed = QStringLiteral("打开失败，链接已复制到粘贴板");

struct CategoryLook {
  const char* icon;
  MarkTone tone;
};

// Indexed by the category's value.
constexpr CategoryLook kCategoryLooks[] = {
    {"history_edu", MarkTone::Blue},      {"menu_book", MarkTone::Green}, {"lightbulb", MarkTone::Orange},
    {"rocket_launch", MarkTone::Red},     {"text_fields", MarkTone::Teal}, {"account_tree", MarkTone::Purple},
    {"insert_drive_file", MarkTone::Grey},
};

// The enum value is used as the array index, so the table's order must follow the enum, and a new
// category needs its entry at the matching position.
const CategoryLook& lookOf(PdfResourceCategory category) { return kCategoryLooks[static_cast<int>(category)]; }

// Flattens one row into the map the list shows. The busy flags are passed in because they live in
// the model, not in the row. Labels depend on two facts at once: an audio row that can be
// previewed reads "播放", one that cannot reads "不可播放".
QVariantMap rowMap(const PdfResourceViewItem& row, bool previewBusy, bool downloadBusy) {
  const bool audio = isAudioPdfResource(row);
  const bool canPreview = canPreviewPdfResource(row);
  const bool downloadable = isPdfResourceDownloadable(row);
  const CategoryLook& look = lookOf(row.category);
  return {
      {QStringLiteral("key"), row.key},
      {QStringLiteral("title"), row.title},
      {QStringLiteral("categoryLabel"), pdfResourceCategoryLabel(row.category)},
      {QStringLiteral("categoryIcon"), QString::fromLatin1(look.icon)},
      {QStringLiteral("tone"), static_cast<int>(look.tone)},
      {QStringLiteral("meta"), buildPdfResourceMetaText(row)},
      {QStringLiteral("placeholder"), row.source == PdfResourceSource::catalog},
      {QStringLiteral("format"), pdfResourceFormatLabel(row)},
      {QStringLiteral("thumbnailUrl"), row.thumbnailUrl.value_or(QString()).trimmed()},
      {QStringLiteral("audio"), audio},
      {QStringLiteral("canPreview"), canPreview},
      {QStringLiteral("downloadable"), downloadable},
      {QStringLiteral("previewBusy"), previewBusy},
      {QStringLiteral("downloadBusy"), downloadBusy},
      {QStringLiteral("previewLabel"), canPreview ? (audio ? QStringLiteral("播放") : QStringLiteral("预览"))
                                                  : (audio ? QStringLiteral("不可播放") : QStringLiteral("暂无预览"))},
      {QStringLiteral("previewIcon"), audio ? QStringLiteral("play_arrow") : QStringLiteral("visibility")},
      {QStringLiteral("downloadLabel"), downloadable ? (audio ? QStringLiteral("浏览器") : QStringLiteral("下载"))
                                                     : QStringLiteral("暂无资料")},
      {QStringLiteral("downloadIcon"), audio ? QStringLiteral("open_in_new") : QStringLiteral("file_download")},
  };
}

}  // namespace

PdfResourceCenterPageModel::PdfResourceCenterPageModel(QObject* parent) : PageModel(parent) {}

PdfResourceCenterPageModel::PdfResourceCenterPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                                       const QString& initialCategory, QObject* parent)
    : PageModel(std::move(container), router, parent) {
  // The category is selected before completion, so it is already in place when the page becomes
  // ready.
  setInitialCategory(initialCategory);
  componentComplete();
}

PdfResourceCenterPageModel::~PdfResourceCenterPageModel() = default;

void PdfResourceCenterPageModel::setInitialCategory(const QString& name) {
  // Before the page is ready even an unchanged name goes through, so the first call always sets
  // the selection. Afterwards, setting the same name again does not undo a chip the user has
  // chosen since.
  if (name == initialCategory_ && isReady()) return;
  initialCategory_ = name;
  selected_ = nav::pdfResourceCategoryNamed(name);
  showRows();
}

QString PdfResourceCenterPageModel::selectedCategory() const {
  return selected_ ? pdfResourceCategoryKey(*selected_) : QString();
}

void PdfResourceCenterPageModel::setKeyword(const QString& keyword) {
  if (keyword == keyword_) return;
  keyword_ = keyword;
  showRows();
}

void PdfResourceCenterPageModel::selectCategory(const QString& key) {
  // The empty key belongs to the "全部" chip and becomes no selection at all, which the filter and
  // chips() read as every category.
  selected_ = key.isEmpty() ? std::nullopt : std::optional(normalizePdfResourceCategory(key));
  showRows();
}

QString PdfResourceCenterPageModel::subjectName() const {
  if (!hasContainer()) return {};
  const auto& subject = container()->read(currentSubjectProvider)->subject();
  return subject ? subject->name : QString();
}

int PdfResourceCenterPageModel::downloadableCount() const {
  // Counts over rows_, so neither the keyword nor the selected chip changes the number.
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), isPdfResourceDownloadable));
}

QString PdfResourceCenterPageModel::updatedText() const {
  return manifest_.updatedAt ? formatPdfResourceDate(manifest_.updatedAt) : QStringLiteral("本地目录");
}

QVariantList PdfResourceCenterPageModel::chips() const {
  QVariantList chips;
  const auto chip = [](const QString& key, const QString& label, const QString& icon, qsizetype count,
                           bool selected) {
    return QVariantMap{{QStringLiteral("key"), key},         {QStringLiteral("label"), label},
                       {QStringLiteral("icon"), icon},       {QStringLiteral("count"), static_cast<int>(count)},
                       {QStringLiteral("selected"), selected}};
  };
  // Chip counts come from the unfiltered rows_, so they stay put while the user types a keyword or
  // switches chips.
  chips.push_back(chip(QString(), QStringLiteral("全部"), QStringLiteral("apps"), static_cast<qsizetype>(rows_.size()),
                       !selected_));
  for (PdfResourceCategory category : kPdfResourceCategories) {
    const auto count = std::count_if(rows_.begin(), rows_.end(),
                                     [category](const PdfResourceViewItem& row) { return row.category == category; });
    chips.push_back(chip(pdfResourceCategoryKey(category), pdfResourceCategoryLabel(category),
                         QString::fromLatin1(lookOf(category).icon), count, selected_ == category));
  }
  return chips;
}

// Rebuilds the visible list from rows_, the selection, the keyword and the busy marks. It also
// sets the page status and emits the one signal shared by the properties, so callers must finish
// changing their fields before calling it.
void PdfResourceCenterPageModel::showRows() {
  QVariantList shown;
  for (const PdfResourceViewItem& row : filterPdfResourceItems(rows_, selected_, keyword_)) {
    shown.push_back(rowMap(row, isBusy(row.key, kPreviewAction), isBusy(row.key, kDownloadAction)));
  }
  shownRows_->setRows(shown);
  if (isReady()) {
    // A missing subject outranks loading. A refresh keeps loading_ false, so the status stays
    // Ready and the list remains on screen.
    setPageStatus(noSubject_ ? PageStatus::Empty : loading_ ? PageStatus::Loading : PageStatus::Ready);
  }
  emit changed();
}

std::optional<QString> PdfResourceCenterPageModel::currentSubjectId() const {
  if (!hasContainer()) return std::nullopt;
  const auto& subject = container()->read(currentSubjectProvider)->subject();
  if (!subject) return std::nullopt;
  return subject->id;
}

void PdfResourceCenterPageModel::pageReady() {
  if (!hasContainer()) return;
  // Recorded before listening, so a notification for this same subject does not start another load
  // ahead of the one scheduled below.
  pendingSubjectId_ = currentSubjectId();
  listen(currentSubjectProvider, [this](const auto&) { subjectMayHaveChanged(); });
  showRows();
  auto guard = guardOf(this);
  // The first load waits for the route transition, and the page may be gone by then, hence the
  // guard.
  scheduleAfterRouteTransition(this, [guard]() -> QCoro::Task<> {
    if (guard) launch(guard->loadData(false), QStringLiteral("资料下载加载"));
    co_return;
  });
}

void PdfResourceCenterPageModel::subjectMayHaveChanged() {
  const auto id = currentSubjectId();
  // Loads only for a subject that is neither shown nor already on its way. With A loaded, a switch
  // to B sets the pending id to B and queues one load; a second notification for B then does
  // nothing.
  if (id && id != loadedSubjectId_ && id != pendingSubjectId_) {
    // A subject switched anywhere reloads the centre, shown or not.
    pendingSubjectId_ = id;
    // Runs on a later turn of the event loop, outside the provider's notification. The load reads
    // the subject again at that point, and the timer is dropped if this object is destroyed first.
    QTimer::singleShot(0, this, [this] { launch(loadData(false), QStringLiteral("资料下载加载")); });
  }
  // Emitted even when no load starts, because subjectName() reads the provider directly.
  emit changed();
}

void PdfResourceCenterPageModel::refresh() {
  if (hasContainer()) launch(loadData(true), QStringLiteral("资料下载刷新"));
}

// Loads the current subject's data and publishes it only if the page still exists, no later load
// has started and the subject is still the same. The refreshing flag chooses between the header
// spinner and the full loading state.
QCoro::Task<> PdfResourceCenterPageModel::loadData(bool refreshing) {
  auto guard = guardOf(this);
  if (!hasContainer()) co_return;
  // Taken before the subject check, so a run that finds no subject also outdates a load still in
  // flight.
  const quint64 serial = ++loadSerial_;
  const std::optional<QString> subjectId = currentSubjectId();
  if (!subjectId) {
    loading_ = false;
    refreshing_ = false;
    manifest_ = PdfResourceManifest::empty();
    rows_.clear();
    notice_ = QStringLiteral("请先选择科目");
    pendingSubjectId_.reset();
    noSubject_ = true;
    showRows();
    co_return;
  }
  const QString id = *subjectId;
  noSubject_ = false;
  loading_ = !refreshing;
  refreshing_ = refreshing;
  pendingSubjectId_ = id;
  notice_.reset();
  showRows();

  // Both tasks are created before either is awaited, so the catalogue is loading while the
  // manifest is waited for.
  auto manifestTask = loadPdfResourceManifest(container(), id);
  auto catalogTask = loadPdfResourceCatalogs(container(), id);
  PdfResourceManifestLoad manifest = co_await manifestTask;
  std::optional<PdfResourceCatalogs> catalogs;
  std::optional<QString> failure;
  try {
    catalogs = co_await catalogTask;
  } catch (const std::exception& e) {
    failure = friendlyErrorMessage(e, kLoadFailedFallback);
  }
  // Must come before any member is touched, since the page can be destroyed during either wait.
  if (!guard) co_return;
  // A load started after this one decides what the page shows.
  if (serial != loadSerial_) co_return;
  if (currentSubjectId() != id) {
    // The subject moved on; its own load is on the way.
    if (pendingSubjectId_ == id) {
      loading_ = false;
      refreshing_ = false;
      pendingSubjectId_.reset();
      showRows();
    }
    co_return;
  }
  loading_ = false;
  refreshing_ = false;
  pendingSubjectId_.reset();
  // A failed catalogue leaves rows_, manifest_ and loadedSubjectId_ as they were, so a subject
  // that was not loaded before can be tried again on the next notification.
  if (failure) {
    notice_ = QStringLiteral("资料加载失败：") + *failure;
  } else {
    loadedSubjectId_ = id;
    manifest_ = std::move(manifest.manifest);
    rows_ = mergePdfResourceItems(manifest_, *catalogs);
    notice_ = manifest.warning;
  }
  showRows();
}

// The pointer leads into rows_ and is only good until the next load replaces that vector.
const PdfResourceViewItem* PdfResourceCenterPageModel::rowWithKey(const QString& key) const {
  for (const PdfResourceViewItem& row : rows_) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

// Redraws at once so the row's button follows its mark.
void PdfResourceCenterPageModel::setBusy(const QString& mark, bool on) {
  if (on) {
    busy_.insert(mark);
  } else {
    busy_.remove(mark);
  }
  showRows();
}

void PdfResourceCenterPageModel::say(const QString& text) { showMessage(friendlyErrorMessage(text)); }

void PdfResourceCenterPageModel::preview(const QString& rowKey) {
  const PdfResourceViewItem* row = rowWithKey(rowKey);
  if (!row || isBusy(rowKey, kPreviewAction)) return;
  // The task receives a copy of the row, because a load may replace rows_ while it waits. The same
  // holds for download().
  launch(previewTask(*row), QStringLiteral("资料预览"));
}

void PdfResourceCenterPageModel::download(const QString& rowKey) {
  const PdfResourceViewItem* row = rowWithKey(rowKey);
  if (!row || isBusy(rowKey, kDownloadAction)) return;
  launch(downloadTask(*row), QStringLiteral("资料下载"));
}

// Gives an empty string for a row without a resource id. Errors from the request pass through to
// the caller's own try block.
QCoro::Task<QString> PdfResourceCenterPageModel::resolveDownloadUrl(PdfResourceViewItem row) {
  if (!row.resourceId || row.resourceId->isEmpty()) co_return QString();
  auto asking = fetchPdfResourceDownloadUrl(container(), *row.resourceId);
  QString url = co_await asking;
  co_return url;
}

// Uses the address the row already offers, and asks the server only when there is none. The busy
// mark is set just for that request.
QCoro::Task<> PdfResourceCenterPageModel::previewTask(PdfResourceViewItem row) {
  auto guard = guardOf(this);
  if (!canPreviewPdfResource(row)) {
    say(QStringLiteral("暂无可预览资料"));
    co_return;
  }
  const auto target = resolvePdfResourcePreviewTarget(row);
  QString url = target ? target->url : QString();
  QString format = target ? target->format : row.format;
  if (url.isEmpty()) {
    const QString mark = row.key + kPreviewAction;
    setBusy(mark, true);
    // The target's format goes with the target's address; once that address is dropped, the row's
    // own format applies.
    format = row.format;
    try {
      auto asking = resolveDownloadUrl(row);
      url = co_await asking;
    } catch (const std::exception& e) {
      // The request can also fail after the page is gone, so the guard is needed inside the
      // handler too.
      if (guard) say(friendlyErrorMessage(e, kLoadFailedFallback));
      url.clear();
    }
    if (!guard) co_return;
    setBusy(mark, false);
  }
  if (url.isEmpty() || !router()) co_return;
  router()->push(QStringLiteral("/pdf-resources/preview"),
                 QVariantMap{{QStringLiteral("title"), row.title},
                             {QStringLiteral("url"), url},
                             {QStringLiteral("format"), format}});
}

QCoro::Task<> PdfResourceCenterPageModel::downloadTask(PdfResourceViewItem row) {
  auto guard = guardOf(this);
  if (row.hasDownload == false || !row.resourceId) {
    say(QStringLiteral("暂无下载资料"));
    co_return;
  }
  const QString mark = row.key + kDownloadAction;
  // Set before the request so a second tap is turned away in download(). Success, failure and an
  // empty address all reach the line that clears it.
  setBusy(mark, true);
  std::optional<QString> failure;
  QString address;
  try {
    auto asking = resolveDownloadUrl(row);
    address = co_await asking;
  } catch (const std::exception& e) {
    failure = friendlyErrorMessage(e, kLoadFailedFallback);
  }
  if (!guard) co_return;
  if (failure) {
    say(*failure);
  } else if (address.isEmpty()) {
    say(QStringLiteral("下载链接不可用"));
  } else {
    openOrCopy(address);
  }
  setBusy(mark, false);
}

void PdfResourceCenterPageModel::openOrCopy(const QString& address) {
  // Strict parsing makes a malformed address invalid instead of repairing it, so it is not opened.
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // Only web addresses go to the browser; anything else the server sent is
  // handed to the user to judge.
  const bool web = url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
  // Returns only when the browser took the address. An ftp address, or a web address the opener
  // refuses, is copied to the clipboard and the user is told.
  if (web && container()->read(externalLinkOpenerProvider)->open(url)) return;
  container()->read(clipboardProvider)->setText(address);
  say(kOpenFailed);
}

}  // namespace pellbrook
