/*
 * Previews one material as an image, a framed PDF or a plain web page. pageReady() shows the
 * loading state and schedules initialize() for after the route transition; that checks the address
 * and then either publishes the image source or creates a web view and loads into it. Failures
 * there end in fail(), and openInSystemBrowser() works from the same address on its own. The
 * title, address and format must be set before initialize() runs, as later changes do not start
 * another load.
 */
#include "ui/pages/pdf_preview/pdf_resource_preview_page_model.h"

#include <QQmlEngine>

#include "core/async/guard.h"
#include "core/errors/app_error.h"
#include "core/platform/external_links.h"
#include "core/platform/web_view/web_views.h"
#include "ui/navigation/route_transition.h"
#include "ui/pages/pdf_preview/pdf_preview_html.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// Only web addresses are previewed or handed to the system browser.
std::optional<QUrl> webAddress(const QString& text) {
  // Strict mode rejects malformed text instead of repairing it. An address without a scheme, such
  // as "files/a.pdf", is refused too.
  const QUrl url(text, QUrl::StrictMode);
  if (url.scheme().isEmpty() || !isAllowedWebAddress(url)) return std::nullopt;
  return url;
}

}  // namespace

PdfResourcePreviewPageModel::PdfResourcePreviewPageModel(QObject* parent) : WebPageModel(parent) {}

PdfResourcePreviewPageModel::PdfResourcePreviewPageModel(std::shared_ptr<state::Container> container,
                                                         AppRouter* router, QString title, QString url,
                                                         QString format, QObject* parent)
    : WebPageModel(std::move(container), router, QString(), parent),
      title_(std::move(title)),
      url_(std::move(url)),
      format_(std::move(format)) {
  componentComplete();
}

PdfResourcePreviewPageModel::~PdfResourcePreviewPageModel() = default;

void PdfResourcePreviewPageModel::setTitle(const QString& title) {
  if (title_ == title) return;
  title_ = title;
  emit argumentsChanged();
}

void PdfResourcePreviewPageModel::setUrl(const QString& url) {
  if (url_ == url) return;
  url_ = url;
  emit argumentsChanged();
}

void PdfResourcePreviewPageModel::setFormat(const QString& format) {
  if (format_ == format) return;
  format_ = format;
  emit argumentsChanged();
}

// Worked out on each read from the format and address, whose setters emit the signal this property
// is bound to.
bool PdfResourcePreviewPageModel::isImage() const { return pdfPreviewKindOf(format_, url_) == PdfPreviewKind::Image; }

QString PdfResourcePreviewPageModel::headline() const {
  return openedExternally_ ? QStringLiteral("已打开系统浏览器") : QStringLiteral("PDF 预览不可用");
}

QString PdfResourcePreviewPageModel::browserButtonText() const {
  return openedExternally_ ? QStringLiteral("再次打开 PDF") : QStringLiteral("用系统浏览器打开");
}

void PdfResourcePreviewPageModel::pageReady() {
  showLoading();
  // The page may be closed before the transition ends; the QPointer is then null and nothing
  // starts.
  QPointer<PdfResourcePreviewPageModel> self(this);
  scheduleAfterRouteTransition(this, [self]() -> QCoro::Task<> {
    if (!self) co_return;
    auto run = self->initialize();
    co_await std::move(run);
  });
}

void PdfResourcePreviewPageModel::fail(const QString& text) {
  showError(text);
  emit changed();
}

QCoro::Task<> PdfResourcePreviewPageModel::initialize() {
  // Taken before the first co_await, because the page can be destroyed while the coroutine is
  // suspended. It is checked after a wait and before members are touched again.
  auto alive = guardOf(this);
  const auto address = webAddress(url_);
  if (!address) {
    fail(kUnusableLink);
    co_return;
  }
  const PdfPreviewKind kind = pdfPreviewKindOf(format_, url_);
  if (kind == PdfPreviewKind::Image) {
    // Published only once the address has passed the check; the image path returns before a web
    // view is created.
    imageSource_ = *address;
    setPageStatus(PageStatus::Ready);
    emit changed();
    co_return;
  }
  // The error is carried out of the catch block as text, so success and failure both pass the
  // alive check below before the page is changed.
  QString error;
  try {
    auto initializing = createView();
    auto controller = co_await std::move(initializing);
    if (!alive) co_return;
    // Thrown so that a missing web view leaves by the same path as a failed load.
    if (!controller || !controller->view()) throw ServiceError(kNoWebView);
    holdView(controller);  // goes with the page, also after a failed start
    emit changed();
    // A PDF is loaded as generated HTML with the address inside its frame; other pages are loaded
    // from the address directly.
    if (kind == PdfPreviewKind::Pdf) {
      auto loading = WebViews::loadHtml(controller, buildPdfPreviewHtml(title_, url_, AppTheme::instance().data()));
      co_await std::move(loading);
    } else {
      auto loading = WebViews::loadUrl(controller, *address);
      co_await std::move(loading);
    }
  } catch (const std::exception& e) {
    error = friendlyErrorMessage(e, kLoadFallback);
  }
  if (!alive) co_return;
  if (!error.isEmpty()) {
    fail(error);
    co_return;
  }
  setPageStatus(PageStatus::Ready);
  emit changed();
}

void PdfResourcePreviewPageModel::openInSystemBrowser() {
  // Checked afresh, since this can be called whatever became of the preview. An unusable address
  // never reaches the opener and is reported like a browser that failed to open.
  const auto address = webAddress(url_);
  bool opened = false;
  if (address) {
    auto opener = container()->read(externalLinkOpenerProvider);
    opened = opener->open(*address);
  }
  if (!opened) {
    LogUtils::log(QStringLiteral("⚠️ 无法用系统浏览器打开资料: ") + url_);
    showFailure(kBrowserFailed, kBrowserFailedMs);
    return;
  }
  // Switches the headline and button text to their "opened" wording. Nothing resets it, so a later
  // failed attempt keeps that wording and only shows the message.
  openedExternally_ = true;
  emit changed();
}

}  // namespace pellbrook
