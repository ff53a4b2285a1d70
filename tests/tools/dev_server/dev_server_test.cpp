/*
 * Runs the dev server in-process and checks its account, session, configuration and logging
 * behaviour through real HTTP requests. The post, get and login helpers send requests through the
 * app's own client, and keepTokens decides which session the later ones carry, so its place in a
 * test matters. What the server prints collects in console, which the tests read for verification
 * codes, masked request bodies and refusals. Calling startServer again puts a new server over the
 * same data folder, so settings changed on the fixture take effect then and saved state can be
 * compared across the restart.
 */
#include "dev_server.h"

#include <QFile>

#include <gtest/gtest.h>

#include "api_server_kit/api_protocol.h"
#include "core/config/build_settings.h"
#include "data/storage/secure_storage_service.h"
#include "support/dev_server_fixture.h"
#include "support/raw_http.h"
#include "support/wait.h"
#include "utils/secure_crypto.h"

namespace pellbrook {
namespace {

using test::DevServerTest;

// Several tests register this same number, and a second registration is refused, so each test
// depends on starting with no accounts. The password also has to be distinctive, because the
// console is searched for it.
const QString kServerPhone = QStringLiteral("13800000000");
const QString kServerPassword = QStringLiteral("secret-pass-1");

// Returns a string's own text without quotes. The branch matters for the emptiness check: dump()
// of an empty string gives two quote characters, which would count as not empty.
std::string str(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// Follows one device through guest session, registration, sign-in, profile change and logout, then
// shows that both tokens of the ended session are dead.
TEST_F(DevServerTest, AccountLifecycleFromGuestToLogout) {
  const Json guest = post(QStringLiteral("/v1/auth/guest"), Json{{"DeviceId", "device-1"}, {"ClientType", "APP"}});
  ASSERT_EQ(guest["success"], true) << guest.dump();
  for (const char* key : {"access_token", "refresh_token", "sid"}) {
    EXPECT_FALSE(str(guest[key]).empty()) << key;
  }
  EXPECT_TRUE(guest["ver"].is_number_integer());
  // The second argument marks the tokens as a guest's (true) or an account's (false). The status
  // request below is answered for this stored session.
  keepTokens(guest, true);
  const Json guestStatus = get(QStringLiteral("/v1/auth/status"));
  EXPECT_EQ(guestStatus["session_status"], "active");
  EXPECT_EQ(guestStatus["ver_mismatch"], false);

  registerAccount(kServerPhone, kServerPassword);
  // A wrong password comes back as an ordinary reply with success false, not as an ApiError, so
  // the message can be read from the body.
  const Json refused = login(kServerPhone, QStringLiteral("wrong-password"));
  EXPECT_EQ(refused["success"], false);
  EXPECT_EQ(refused["msg"], "手机号或密码错误");

  const Json signedIn = login(kServerPhone, kServerPassword);
  ASSERT_EQ(signedIn["success"], true) << signedIn.dump();
  // Signing in opens a session of its own instead of upgrading the guest's, so the two sid values
  // must differ.
  EXPECT_NE(signedIn["sid"], guest["sid"]);
  keepTokens(signedIn, false);
  const Json user = get(QStringLiteral("/v1/auth/user"));
  EXPECT_EQ(user["nickname"], "新同学");
  EXPECT_EQ(user["mobile"], kServerPhone.toStdString());
  EXPECT_EQ(user["hasPassword"], true);
  EXPECT_TRUE(user["gold"].is_number_integer());

  const Json renamed = test::waitFor(client->put(QStringLiteral("/v1/auth/user"), Json{{"NickName", "小青"}})).data;
  ASSERT_EQ(renamed["success"], true) << renamed.dump();
  EXPECT_EQ(get(QStringLiteral("/v1/auth/user"))["nickname"], "小青");

  ASSERT_EQ(post(QStringLiteral("/v1/auth/logout"), nullptr)["success"], true);
  // The ended session's token is refused, and the app hears why.
  try {
    test::waitFor(client->get(QStringLiteral("/v1/auth/user")));
    // Reached only if the request goes through; FAIL then leaves the test, so the checks on events
    // and refresh below are skipped.
    FAIL() << "the token of an ended session was accepted";
  } catch (const ApiError& error) {
    // The response is checked first because the next line dereferences it.
    ASSERT_TRUE(error.response());
    EXPECT_EQ(error.response()->statusCode, 401);
  }
  EXPECT_TRUE(authEvents.contains(QStringLiteral("session_revoked"))) << authEvents.join(',').toStdString();
  // Logout ends the whole session, so its refresh token can't be traded for a new access token
  // either. Here the refusal arrives as an exception, unlike the wrong password above.
  EXPECT_THROW(post(QStringLiteral("/v1/auth/refresh"),
                    Json{{"RefreshToken", signedIn["refresh_token"]}, {"DeviceId", "device-1"}}),
               ApiError);

  // The password never reaches the console; the request bodies do.
  const QString log = console.join(QLatin1Char('\n'));
  EXPECT_FALSE(log.contains(kServerPassword));
  EXPECT_TRUE(log.contains(QStringLiteral("POST /v1/auth/login/phone (已解密)")));
}

// Sends a table of requests that must each fail with an exact message, then signs in to show that
// none of them disturbed the registered account.
TEST_F(DevServerTest, RefusalsCarryReadableMessages) {
  registerAccount(kServerPhone, kServerPassword);
  const std::string phone = kServerPhone.toStdString();
  struct Case {
    const char* name;
    const char* path;
    Json body;
    const char* message;
  };
  // The rows also fix the order of the server's checks. Registering twice, a malformed number and
  // a short password all send the wrong code 000000 as well, yet expect their own message, so
  // those checks come before the code check. The short password 12345 has 5 characters, one below
  // the minimum of 6. An unknown number at login gets the same text as a wrong password.
  const std::vector<Case> cases = {
      {"register twice", "/v1/auth/register",
       Json{{"Phone", phone}, {"Password", "another-1"}, {"NickName", "x"}, {"Code", "000000"}}, "该手机号已注册"},
      {"register with a wrong code", "/v1/auth/register",
       Json{{"Phone", "13900000000"}, {"Password", "another-1"}, {"NickName", "x"}, {"Code", "000000"}},
       "验证码错误或已过期"},
      {"register a malformed number", "/v1/auth/register",
       Json{{"Phone", "1380000"}, {"Password", "another-1"}, {"NickName", "x"}, {"Code", "000000"}}, "手机号格式不正确"},
      {"register a short password", "/v1/auth/register",
       Json{{"Phone", "13900000000"}, {"Password", "12345"}, {"NickName", "x"}, {"Code", "000000"}},
       "密码长度需为6到32位"},
      {"code for a registered number", "/v1/auth/code/send",
       Json{{"Target", phone}, {"Type", "sms"}, {"Scene", "register"}}, "该手机号已注册"},
      {"reset code for an unknown number", "/v1/auth/code/send",
       Json{{"Target", "13900000000"}, {"Type", "sms"}, {"Scene", "reset"}}, "该手机号未注册"},
      {"unknown scene", "/v1/auth/code/send", Json{{"Target", phone}, {"Type", "sms"}, {"Scene", "party"}},
       "不支持的验证码场景"},
      {"reset with a wrong code", "/v1/auth/password/reset",
       Json{{"Phone", phone}, {"Code", "000000"}, {"NewPassword", "another-1"}}, "验证码错误或已过期"},
      {"login with an unknown number", "/v1/auth/login/phone",
       Json{{"Phone", "13900000000"}, {"Password", "another-1"}, {"DeviceId", "d"}}, "手机号或密码错误"},
  };
  for (const Case& c : cases) {
    const Json reply = post(QString::fromLatin1(c.path), c.body);
    EXPECT_EQ(reply["success"], false) << c.name;
    EXPECT_EQ(reply["msg"], c.message) << c.name;
  }
  // The registered password still works after all of that.
  EXPECT_EQ(login(kServerPhone, kServerPassword)["success"], true);
}

// Resets a password with the code from the console and checks both effects: only the new password
// signs in, and the session opened before the reset is closed.
TEST_F(DevServerTest, PasswordResetNeedsTheCodeAndEndsOldSessions) {
  registerAccount(kServerPhone, kServerPassword);
  const Json first = login(kServerPhone, kServerPassword);
  keepTokens(first, false);
  ASSERT_EQ(post(QStringLiteral("/v1/auth/code/send"),
                 Json{{"Target", kServerPhone.toStdString()}, {"Type", "sms"}, {"Scene", "reset"}})["success"],
            true);
  // Asking again at once is refused as too frequent. The code from the first request stays valid,
  // since the reset below uses it.
  const Json again = post(QStringLiteral("/v1/auth/code/send"),
                          Json{{"Target", kServerPhone.toStdString()}, {"Type", "sms"}, {"Scene", "reset"}});
  EXPECT_EQ(again["msg"], "验证码发送过于频繁，请稍后再试");
  const Json reset = post(QStringLiteral("/v1/auth/password/reset"),
                          Json{{"Phone", kServerPhone.toStdString()},
                               {"Code", printedCode(kServerPhone, QStringLiteral("reset")).toStdString()},
                               {"NewPassword", "renewed-pass"}});
  ASSERT_EQ(reset["success"], true) << reset.dump();

  EXPECT_EQ(login(kServerPhone, kServerPassword)["success"], false);
  EXPECT_EQ(login(kServerPhone, QStringLiteral("renewed-pass"))["success"], true);
  // The stored tokens are still those of the first login, because the two logins above were not
  // passed to keepTokens. The request therefore carries the old session, which the reset ended.
  EXPECT_THROW(test::waitFor(client->get(QStringLiteral("/v1/auth/status"))), ApiError);
}

// Turns a guest into an account by binding a phone number, then checks that the device is free to
// start over as a different guest.
TEST_F(DevServerTest, GuestBindsPhoneIntoAnAccount) {
  const Json guest = post(QStringLiteral("/v1/auth/guest"), Json{{"DeviceId", "device-1"}, {"ClientType", "APP"}});
  keepTokens(guest, true);
  // The guest's stored tokens identify who is binding. The reply brings a full new set of tokens,
  // which must replace them before the user is read.
  const Json bound = post(QStringLiteral("/v1/auth/bind-phone"), Json{{"Phone", kServerPhone.toStdString()},
                                                                       {"Password", kServerPassword.toStdString()},
                                                                       {"DeviceId", "device-1"},
                                                                       {"ClientType", "APP"}});
  ASSERT_EQ(bound["success"], true) << bound.dump();
  for (const char* key : {"access_token", "refresh_token", "sid", "ver"}) EXPECT_TRUE(bound.contains(key)) << key;
  keepTokens(bound, false);
  const Json user = get(QStringLiteral("/v1/auth/user"));
  EXPECT_EQ(user["mobile"], kServerPhone.toStdString());
  EXPECT_EQ(user["isGuest"], false);
  // A second bind from the account is refused; the number now signs in.
  EXPECT_EQ(post(QStringLiteral("/v1/auth/bind-phone"),
                 Json{{"Phone", "13900000000"}, {"Password", "another-1"}, {"DeviceId", "device-1"}})["msg"],
            "当前账号已绑定手机号");
  EXPECT_EQ(login(kServerPhone, kServerPassword)["success"], true);
  // The device's next guest session is a new guest account.
  const Json nextGuest = post(QStringLiteral("/v1/auth/guest"), Json{{"DeviceId", "device-1"}, {"ClientType", "APP"}});
  // Stored so that the next read is answered for the new guest. The device id is the same as at
  // the start, so a different user id shows that the device no longer leads to the bound account.
  keepTokens(nextGuest, true);
  EXPECT_NE(get(QStringLiteral("/v1/auth/user"))["id"], user["id"]);
}

// Replaces the server object between requests while the client keeps its tokens, so whatever still
// works must have been read back from the data folder.
TEST_F(DevServerTest, StateSurvivesARestartOnTheSameDataFolder) {
  registerAccount(kServerPhone, kServerPassword);
  const Json signedIn = login(kServerPhone, kServerPassword);
  keepTokens(signedIn, false);
  test::waitFor(client->put(QStringLiteral("/v1/auth/user"), Json{{"NickName", "重启前"}}));

  startServer();
  // The same tokens still work against the new server object.
  EXPECT_EQ(get(QStringLiteral("/v1/auth/user"))["nickname"], "重启前");
  const Json refreshed = post(QStringLiteral("/v1/auth/refresh"),
                              Json{{"RefreshToken", signedIn["refresh_token"]}, {"DeviceId", "device-1"}});
  EXPECT_EQ(refreshed["success"], true) << refreshed.dump();
  // An unchanged sid means the refresh continued the saved session and did not open another one.
  EXPECT_EQ(refreshed["sid"], signedIn["sid"]);
  EXPECT_EQ(login(kServerPhone, kServerPassword)["success"], true);
}

TEST_F(DevServerTest, AnUnreadableStateFileIsSetAsideAndTheServerStartsEmpty) {
  registerAccount(kServerPhone, kServerPassword);
  // The server has to be gone before its file is overwritten, so that nothing it saves can replace
  // the broken text.
  devServer.reset();
  const QString stateFile = dataDir.filePath(QStringLiteral("auth.json"));
  QFile file(stateFile);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("{not json");
  file.close();

  startServer();
  // The damaged file is kept as auth.json.unreadable, so its contents remain available after the
  // server has started empty.
  EXPECT_TRUE(QFile::exists(stateFile + QStringLiteral(".unreadable")));
  EXPECT_FALSE(console.filter(QStringLiteral("状态文件无法读取")).isEmpty());
  // The account went with the old file; the number can register again.
  EXPECT_EQ(login(kServerPhone, kServerPassword)["msg"], "手机号或密码错误");
  registerAccount(kServerPhone, kServerPassword);
  EXPECT_EQ(login(kServerPhone, kServerPassword)["success"], true);
}

TEST_F(DevServerTest, ContentNeedsAnAcceptedToken) {
  // Without a stored token the client opens a guest session on its own.
  const Json config = post(QStringLiteral("/v1/init/") + QString::fromLatin1(build::kInitDataSegment), Json::object());
  ASSERT_EQ(config["success"], true) << config.dump();
  EXPECT_TRUE(config["djsDay"].is_number_integer());
  EXPECT_GE(config["djsDay"].get<int>(), 0);
  EXPECT_LE(config["djsDay"].get<int>(), 366);
  EXPECT_EQ(config["showHideInfo"], false);
  ASSERT_TRUE(config["useChapterV2Subjectids"].is_array());
  // JSON arrays compare element by element, so the order of the four ids is checked as well as
  // their presence.
  EXPECT_EQ(config["useChapterV2Subjectids"], Json({"sub-rs", "sub-wg", "sub-jg", "11743810783b404e93394ac3513e1a89"}));
  EXPECT_TRUE(test::waitFor(SecureStorageService::isGuest()));

  // Tokens the server never issued are refused: the client's refresh fails
  // and it opens a new guest session before the request goes through.
  const QString forged = protocol::makeJwt(nowSeconds() + 3600);
  // Both tokens expire in the future, the access token in 3600 seconds and the refresh token in
  // 7200, so age can't be the reason they are refused.
  storeTokens({forged, protocol::makeJwt(nowSeconds() + 7200)}, true);
  console.clear();
  const Json wx = post(QStringLiteral("/v1/init/wx-config"), Json::object());
  EXPECT_EQ(wx["success"], true);
  EXPECT_NE(storedAccessToken(), forged);
  // Two lines for one call: the attempt with the forged token, and the repeat with the new guest's
  // token. Clearing the console beforehand keeps earlier requests out of both counts.
  EXPECT_EQ(console.filter(QStringLiteral("POST /v1/init/wx-config")).size(), 2) << console.join('\n').toStdString();
  EXPECT_EQ(console.filter(QStringLiteral("POST /v1/auth/refresh")).size(), 1);
}

// 100,000 nested arrays (200 KB) used to exhaust the server's stack before any
// token was looked at. Now the body is refused as it is read, and the server
// goes on serving.
TEST_F(DevServerTest, ANestingBombIsAnsweredWith400AndTheServerStaysUp) {
  const QByteArray bomb = test::nestingBomb();
  // The same nested text inside an encrypted envelope. The outer JSON is shallow, so the nesting
  // only appears after decryption and has to be refused there too.
  const QByteArray sealed =
      QByteArray::fromStdString(Json{{"encrypted", secureCrypto().encryptAesGcm(std::string_view(bomb.toStdString()))}}.dump());
  // A route that takes bodies this large reads it and refuses it as JSON;
  // a form-sized route refuses it for its size alone.
  for (const QByteArray& body : {bomb, sealed}) {
    // Sent raw so that the body reaches the server exactly as built. The raw path includes /qlv4,
    // while the console names the route without it.
    EXPECT_EQ(test::sendRawHttp(devServer->port(), test::rawPost("/qlv4/v1/exams/exam/create", body)).status, 400);
    EXPECT_EQ(test::sendRawHttp(devServer->port(), test::rawPost("/qlv4/v1/auth/guest", body)).status, 413);
  }
  // One refusal line for the plain body and one for the sealed body; the 413 answers belong to
  // another route and are not counted.
  EXPECT_EQ(console.filter(QStringLiteral("已拒绝 POST /v1/exams/exam/create: 400")).size(), 2)
      << console.join('\n').toStdString();
  const Json guest = post(QStringLiteral("/v1/auth/guest"), Json{{"DeviceId", "device-1"}, {"ClientType", "APP"}});
  EXPECT_EQ(guest["success"], true) << guest.dump();
}

// The console shows what each request carried, but never a password, a token,
// a verification code or a device id; the code sent "by SMS" has its own line.
TEST_F(DevServerTest, RequestLogsMaskCodesAndDeviceIds) {
  const QString kPhone = QStringLiteral("13900000001");
  const QString kPassword = QStringLiteral("masked-pass-1");
  registerAccount(kPhone, kPassword);
  ASSERT_EQ(login(kPhone, kPassword)["success"], true);
  const QString code = printedCode(kPhone, QStringLiteral("register"));
  ASSERT_EQ(code.size(), 6);
  // Keeps only the lines that show a decrypted request body. The line that announces the code is
  // left out, as it contains the code on purpose.
  const QStringList requestLines = console.filter(QStringLiteral("(已解密)"));
  // Without a registration line the loop below could pass without having looked at a request that
  // carried a code.
  ASSERT_FALSE(requestLines.filter(QStringLiteral("POST /v1/auth/register")).isEmpty());
  for (const QString& line : requestLines) {
    SCOPED_TRACE(line.toStdString());
    EXPECT_FALSE(line.contains(code));
    EXPECT_FALSE(line.contains(QStringLiteral("device-1")));
    EXPECT_FALSE(line.contains(kPassword));
  }
  // Masking replaces the value and leaves the key, so a reader can still see that a code was sent.
  EXPECT_TRUE(requestLines.filter(QStringLiteral("POST /v1/auth/register")).first().contains(QStringLiteral(R"("Code":"***")")));
  EXPECT_EQ(console.filter(QStringLiteral("验证码 %1 register: %2").arg(kPhone, code)).size(), 1);
}

TEST_F(DevServerTest, FlatChapterSubjectsAreLeftOutOfTheTreeList) {
  // Must be set before startServer, which hands it to the new server. One id is in the list of
  // four and one is unknown: sub-wg drops out, the unknown id changes nothing, and the other three
  // keep their order.
  flatChapterSubjects = {QStringLiteral("sub-wg"), QStringLiteral("no-such-subject")};
  startServer();
  const Json config = post(QStringLiteral("/v1/init/") + QString::fromLatin1(build::kInitDataSegment), Json::object());
  ASSERT_EQ(config["success"], true) << config.dump();
  EXPECT_EQ(config["useChapterV2Subjectids"], Json({"sub-rs", "sub-jg", "11743810783b404e93394ac3513e1a89"}));
}

TEST_F(DevServerTest, ShowHideInfoTurnsTheSwitchOnInTheStartUpConfiguration) {
  // The switch is false without this setting, as the first configuration test shows, and like the
  // flat subjects it needs a restart to take effect.
  showHideInfo = true;
  startServer();
  const Json config = post(QStringLiteral("/v1/init/") + QString::fromLatin1(build::kInitDataSegment), Json::object());
  ASSERT_EQ(config["success"], true) << config.dump();
  EXPECT_EQ(config["showHideInfo"], true);
}

}  // namespace
}  // namespace pellbrook
