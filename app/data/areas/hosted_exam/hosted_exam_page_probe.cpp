/*
 * Decides whether the exam page can be opened by fetching it once and looking for the protocol
 * marker in the body. The entry URL is checked before a request exists, then the probe waits for
 * the reply while a cancellation, an overall timer and a size limit can each abort it. Those
 * callbacks and the coroutine share two flags, one saying that the wait is over and one that the
 * body was too long. The marker is looked for only after the ending, the cancellation, the size
 * and the status have been checked.
 */
#include "data/areas/hosted_exam/hosted_exam_page_probe.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>

#include "core/config/build_settings.h"
#include "data/areas/hosted_exam/hosted_exam_protocol.h"
#include "data/api/timed_reply.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// UTF-8 takes at most four bytes a character: a longer body cannot pass.
constexpr qint64 kMaxBodyBytes = kHostedExamPageMaxChars * 4;

}  // namespace

// The size test comes first, so the pattern never runs over an oversized page.
bool holdsHostedExamMarker(const QString& page) {
  static const QRegularExpression marker(
      QStringLiteral(R"(<meta\s+name="mock-exam-protocol"\s+content="2"\s*/?\s*>)"),
      QRegularExpression::UseUnicodePropertiesOption);
  return page.size() <= kHostedExamPageMaxChars && marker.match(page).hasMatch();
}

// A refused URL reaches the caller as an exception when the task is awaited, not as false, and no
// request is sent.
QCoro::Task<bool> hostedExamPageAvailable(QString url, HostedExamCancellation cancellation, HostedExamProbeLimits limits,
                                        QList<QSslCertificate> extraCas) {
  const QUrl checked = validateHostedExamEntry(url);
  auto probing = probeHostedExamPage(checked, std::move(cancellation), limits, std::move(extraCas));
  co_return co_await std::move(probing);
}

QList<QSslCertificate> hostedExamProbeCas() {
  if (!build::kDevMockExam) return {};
  const QString file = qEnvironmentVariable("PELLBROOK_MOCK_EXAM_CA_FILE");
  if (file.isEmpty()) return {};
  // FixedString takes the path literally, so a "*" or "[" in it is not a wildcard.
  return QSslCertificate::fromPath(file, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
}

QCoro::Task<bool> probeHostedExamPage(QUrl url, HostedExamCancellation cancellation, HostedExamProbeLimits limits,
                                    QList<QSslCertificate> extraCas) {
  // Closed later, with its reply: the wait may end inside one of its signals.
  const std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager*)> manager(
      new QNetworkAccessManager, [](QNetworkAccessManager* m) { m->deleteLater(); });
  QNetworkRequest request(url);
  // A redirect then ends as its own 3xx status and fails the test for 200 below.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  if (!extraCas.isEmpty()) {
    // Starting from the default configuration keeps the system's authorities beside the added
    // ones.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(extraCas);
    request.setSslConfiguration(tls);
  }
  QNetworkReply* reply = manager->get(request);
  // Shared ownership lets a callback that fires after this coroutine has ended still read a valid
  // flag.
  auto finished = std::make_shared<bool>(false);
  auto tooLarge = std::make_shared<bool>(false);
  const QPointer<QNetworkReply> watched(reply);
  std::function<void()> stop = [watched, finished] {
    if (!*finished && watched) watched->abort();
  };
  cancellation.onCancel(stop);
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, reply, stop);
  deadline.start(limits.overall);
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [watched, tooLarge](qint64 received, qint64) {
    // The limit is 64,000 * 4 = 256,000 bytes, so 256,001 received bytes stop the download.
    if (received > kMaxBodyBytes && watched) {
      *tooLarge = true;
      // abort() emits the reply's finished signal at once, so the flag has to be set before it.
      watched->abort();
    }
  });

  auto waiting = awaitReplyWithTimeouts(reply, limits.connect, limits.receive);
  const ReplyEnding ending = co_await std::move(waiting);
  // From here a late cancellation does nothing.
  *finished = true;
  deadline.stop();
  // The reply no longer exists here, so this return must stay ahead of every use of `reply`.
  if (ending == ReplyEnding::Destroyed) co_return false;
  bool available = false;
  if (ending == ReplyEnding::Finished && !cancellation.cancelled() && !*tooLarge &&
      reply->error() != QNetworkReply::OperationCanceledError &&
      reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
    available = holdsHostedExamMarker(QString::fromUtf8(reply->readAll()));
  }
  LogUtils::log(QStringLiteral("[MockExamProbe] 模考页面%1").arg(available ? QStringLiteral("可用") : QStringLiteral("不可用")));
  co_return available;
}

}  // namespace pellbrook
