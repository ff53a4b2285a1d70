/*
 * Checks how a deployed exam page is told apart from anything else that may answer at its address.
 * The marker test works on plain text. The probe tests share a fixture with a local file server:
 * each sets a handler, starts the probe and waits for its true or false, which depends on status,
 * length, marker, time limits and cancellation. The last test goes through the entrance that
 * checks the URL first and throws a fault instead of answering false.
 */
#include "data/areas/hosted_exam/hosted_exam_page_probe.h"

#include <QTimer>

#include <gtest/gtest.h>

#include "data/areas/hosted_exam/hosted_exam_protocol.h"
#include "support/static_file_server.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::StaticFileRequest;
using test::StaticFileResponse;

const QByteArray kMarker = R"(<meta name="mock-exam-protocol" content="2">)";

// A page of exactly `length` characters holding the marker.
QByteArray pageOf(qsizetype length, const QByteArray& marker = kMarker) {
  // With the default marker, 12 + 44 + 13 characters come before the filler and 7 after it, so a
  // length of 2,000 gets 1,924 filler characters. A length under 76 leaves no room for filler, and
  // the page would be longer than asked.
  QByteArray page = "<html><head>" + marker + "</head><body>";
  page.append(QByteArray(length - page.size() - 7, 'x'));
  page.append("</html>");
  return page;
}

TEST(HostedExamMarkerTest, OnlyTheExactMetaElementCounts) {
  struct Case {
    const char* page;
    bool marked;
  };
  // White space may vary between the attributes and around the closing slash. The attribute order,
  // the double quotes, the lower case and the value 2 may not, some white space must part the
  // attributes, and a further attribute spoils the match.
  const Case cases[] = {
      {R"(<meta name="mock-exam-protocol" content="2">)", true},
      {R"(<meta name="mock-exam-protocol" content="2"/>)", true},
      {"<meta\n\tname=\"mock-exam-protocol\"   content=\"2\" / >", true},
      {R"(<meta content="2" name="mock-exam-protocol">)", false},
      {R"(<meta name='mock-exam-protocol' content='2'>)", false},
      {R"(<meta name="mock-exam-protocol" content="1">)", false},
      {R"(<META name="mock-exam-protocol" content="2">)", false},
      {R"(<meta name="mock-exam-protocol"content="2">)", false},
      {R"(<meta name="mock-exam-protocol" content="2" id="x">)", false},
      {"<html></html>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(holdsHostedExamMarker(QString::fromUtf8(c.page)), c.marked);
  }
}

class HostedExamPageProbeTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so no probe is started without a
  // server.
  void SetUp() override { ASSERT_TRUE(files.listen()); }
  // hostedExamPageAvailable refuses this local address, so the tests of the answer itself give it
  // to probeHostedExamPage.
  QUrl pageUrl() const { return QUrl(QString::fromLatin1(files.origin() + "/web-unified/mock-exam/index.html")); }

  test::StaticFileServer files;
};

// True only for a 200 page of at most 64,000 characters with the marker.
TEST_F(HostedExamPageProbeTest, TellsADeployedPageFromEverythingElse) {
  struct Case {
    const char* name;
    StaticFileResponse response;
    bool available;
  };
  StaticFileResponse redirect{301};
  redirect.withHeader("Location", "/web-unified/mock-exam/other.html");
  const Case cases[] = {
      {"a marked page", StaticFileResponse{200, {}, pageOf(2'000)}, true},
      {"64,000 characters", StaticFileResponse{200, {}, pageOf(64'000)}, true},
      {"64,001 characters", StaticFileResponse{200, {}, pageOf(64'001)}, false},
      {"a very large page", StaticFileResponse{200, {}, pageOf(2'000'000)}, false},
      {"no marker", StaticFileResponse{200, {}, QByteArray("<html><head></head></html>")}, false},
      {"attributes reordered",
       StaticFileResponse{200, {}, pageOf(2'000, R"(<meta content="2" name="mock-exam-protocol">)")}, false},
      {"a marked page with 404", StaticFileResponse{404, {}, pageOf(2'000)}, false},
      {"a redirect", redirect, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files.setHandler([&c, this](const StaticFileRequest& request) {
      // The redirect's target would pass: it must not be followed.
      if (request.target.endsWith("other.html")) return StaticFileResponse{200, {}, pageOf(2'000)};
      return c.response;
    });
    // The server's list keeps growing from case to case, so the requests of one case are counted
    // from here.
    const qsizetype before = files.requests().size();
    EXPECT_EQ(test::waitFor(probeHostedExamPage(pageUrl(), HostedExamCancellation())), c.available);
    EXPECT_EQ(files.requests().size(), before + 1) << "one request, no redirect followed";
  }
}

// A page that never answers, or stops halfway, is not there: the limit ends
// the wait.
TEST_F(HostedExamPageProbeTest, AStalledPageIsNotAvailable) {
  const HostedExamProbeLimits limits{std::chrono::milliseconds(300), std::chrono::milliseconds(300),
                                   std::chrono::milliseconds(600)};
  StaticFileResponse silent;
  silent.silent = true;
  // The marker ends 56 characters into the page, so the first 100 bytes of the body already hold
  // it. Even then a page that has not arrived in full must give false.
  StaticFileResponse halfway{200, {}, pageOf(2'000)};
  halfway.cutAfter = 100;
  halfway.holdOpen = true;
  for (const StaticFileResponse& response : {silent, halfway}) {
    files.setHandler([response](const StaticFileRequest&) { return response; });
    EXPECT_FALSE(test::waitFor(probeHostedExamPage(pageUrl(), HostedExamCancellation(), limits)));
  }
}

// A cancellation, before or during the call, makes the answer false.
TEST_F(HostedExamPageProbeTest, ACancelledProbeIsFalse) {
  files.setHandler([](const StaticFileRequest&) { return StaticFileResponse{200, {}, pageOf(2'000)}; });
  HostedExamCancellation before;
  before.cancel();
  EXPECT_FALSE(test::waitFor(probeHostedExamPage(pageUrl(), before)));

  HostedExamCancellation during;
  StaticFileResponse silent;
  silent.silent = true;
  // The handler cancels a copy of the object the probe was given, so the test relies on copies
  // sharing one state. The zero timer puts the cancellation off until the handler has returned,
  // when the request has already reached the server.
  files.setHandler([during, silent](const StaticFileRequest&) mutable {
    QTimer::singleShot(0, [during]() mutable { during.cancel(); });
    return silent;
  });
  EXPECT_FALSE(test::waitFor(probeHostedExamPage(pageUrl(), during)));
  // A cancellation after the end changes nothing.
  HostedExamCancellation after;
  // The handler set before stays silent, so it must be replaced for this probe to get its page.
  files.setHandler([](const StaticFileRequest&) { return StaticFileResponse{200, {}, pageOf(2'000)}; });
  EXPECT_TRUE(test::waitFor(probeHostedExamPage(pageUrl(), after)));
  after.cancel();
}

// Only an entry URL of the page's shape is probed at all.
TEST_F(HostedExamPageProbeTest, TheEntryUrlIsCheckedFirst) {
  for (const QString& url : {QString::fromLatin1(files.origin() + "/web-unified/mock-exam/index.html"),
                             QStringLiteral("https://files.example.com/web-unified/mock-exam/page.html")}) {
    SCOPED_TRACE(url.toStdString());
    try {
      // The try covers both the call and the wait, so the fault may come out of either.
      test::waitFor(hostedExamPageAvailable(url, HostedExamCancellation()));
      ADD_FAILURE() << "probed";
    } catch (const HostedExamFault& fault) {
      EXPECT_EQ(fault.reason(), QStringLiteral("invalid_exam_entry"));
    }
  }
  // The first URL points at this server, so an empty list shows that it was refused before a
  // request went out.
  EXPECT_TRUE(files.requests().isEmpty());
}

}  // namespace
}  // namespace pellbrook
