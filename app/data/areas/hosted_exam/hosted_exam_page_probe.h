#pragma once

// Whether the hosted mock-exam page is deployed: its entry answers 200 with
// the protocol marker in a page of reasonable size.
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>

#include "data/areas/hosted_exam/hosted_exam_host.h"

namespace pellbrook {

struct HostedExamProbeLimits {
  std::chrono::milliseconds connect{8'000};
  std::chrono::milliseconds receive{8'000};
  std::chrono::milliseconds overall{8'000};
};

inline constexpr qsizetype kHostedExamPageMaxChars = 64'000;

// A page of at most 64,000 characters holding
// <meta name="mock-exam-protocol" content="2"> exactly in that order.
bool holdsHostedExamMarker(const QString& page);

// Checks the URL with validateHostedExamEntry (which throws), then probes it.
// `extraCas` are trusted beside the system's authorities (a dev server's
// certificate); no certificate error is ever ignored.
QCoro::Task<bool> hostedExamPageAvailable(QString url, HostedExamCancellation cancellation,
                                        HostedExamProbeLimits limits = {}, QList<QSslCertificate> extraCas = {});
// The probe of an already checked URL: one GET, redirects not followed, true
// only for a 200 whose page holds the marker; every other ending (a
// failure, the cancellation, the time limit) is false.
QCoro::Task<bool> probeHostedExamPage(QUrl url, HostedExamCancellation cancellation, HostedExamProbeLimits limits = {},
                                    QList<QSslCertificate> extraCas = {});

// What the app probes with: none, or in a development build the certificates
// of the file PELLBROOK_MOCK_EXAM_CA_FILE names (the dev server's).
QList<QSslCertificate> hostedExamProbeCas();

}  // namespace pellbrook
