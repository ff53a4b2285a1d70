#pragma once

#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "dev_server.h"
#include "support/api_test_fixture.h"
#include "support/wait.h"

namespace pellbrook::test {

// The dev server's routes on 127.0.0.1 (port 0, a temporary data folder),
// driven through the app's own client. Console lines are kept in `console`.
class DevServerTest : public ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    ASSERT_TRUE(dataDir.isValid());
    startServer();
  }

  void TearDown() override {
    client.reset();
    devServer.reset();
    ApiTestFixture::TearDown();
  }

  // A new server object on the same data folder, and a client pointed at it.
  void startServer() {
    client.reset();
    devServer.reset();
    devserver::DevServer::Options options;
    options.port = 0;
    options.dataDir = dataDir.path();
    options.log = [this](const QString& line) { console << line; };
    options.flatChapterSubjects = flatChapterSubjects;
    options.approveRequests = approveRequests;
    options.showHideInfo = showHideInfo;
    options.earlierMistakes = earlierMistakes;
    options.tlsPort = tlsPort;
    devServer = std::make_unique<devserver::DevServer>(options);
    QString error;
    ASSERT_TRUE(devServer->start(&error)) << error.toStdString();
    ApiClient::Options clientOptions;
    clientOptions.baseUrl = devServer->baseUrl();
    client = std::make_unique<ApiClient>(clientOptions);
  }

  Json post(const QString& path, const Json& body) { return pellbrook::test::waitFor(client->post(path, body)).data; }
  Json get(const QString& path) { return pellbrook::test::waitFor(client->get(path)).data; }

  // The code the server printed in place of the SMS.
  QString printedCode(const QString& phone, const QString& scene) const {
    const QRegularExpression pattern(QStringLiteral("验证码 %1 %2: (\\d{6}) <<<$").arg(phone, scene));
    for (auto it = console.crbegin(); it != console.crend(); ++it) {
      const auto match = pattern.match(*it);
      if (match.hasMatch()) return match.captured(1);
    }
    return {};
  }

  void registerAccount(const QString& phone, const QString& password) {
    const Json sent = post(QStringLiteral("/v1/auth/code/send"),
                           Json{{"Target", phone.toStdString()}, {"Type", "sms"}, {"Scene", "register"}});
    ASSERT_EQ(sent["success"], true) << sent.dump();
    const Json registered = post(QStringLiteral("/v1/auth/register"),
                                 Json{{"Phone", phone.toStdString()},
                                      {"Password", password.toStdString()},
                                      {"NickName", "新同学"},
                                      {"Code", printedCode(phone, QStringLiteral("register")).toStdString()}});
    ASSERT_EQ(registered["success"], true) << registered.dump();
  }

  Json login(const QString& phone, const QString& password) {
    return post(QStringLiteral("/v1/auth/login/phone"), Json{{"Phone", phone.toStdString()},
                                                             {"Password", password.toStdString()},
                                                             {"DeviceId", "device-1"},
                                                             {"ClientType", "APP"}});
  }

  // Opens a guest session for `device` and keeps its tokens.
  void signInGuest(const char* device) {
    const Json guest = post(QStringLiteral("/v1/auth/guest"), Json{{"DeviceId", device}, {"ClientType", "APP"}});
    ASSERT_EQ(guest["success"], true) << guest.dump();
    keepTokens(guest, true);
  }

  // Keeps a sign-in reply's tokens as the app does.
  void keepTokens(const Json& reply, bool guest) {
    const auto text = [&reply](const char* key) {
      return reply.value(key, Json()).is_string() ? QString::fromStdString(reply[key].get<std::string>()) : QString();
    };
    storeTokens({text("access_token"), text("refresh_token")}, guest);
  }

  QTemporaryDir dataDir;
  QStringList flatChapterSubjects;  // passed to the next startServer
  bool approveRequests = false;     // passed to the next startServer
  bool showHideInfo = false;        // passed to the next startServer
  bool earlierMistakes = false;     // passed to the next startServer
  std::optional<quint16> tlsPort;   // passed to the next startServer (0: any free port)
  std::unique_ptr<devserver::DevServer> devServer;
  QStringList console;
};

}  // namespace pellbrook::test
