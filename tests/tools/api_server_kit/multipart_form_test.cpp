/*
 * Checks the multipart parser with bodies put together by hand. form() frames the parts with the
 * boundary that kType names, so a test can spoil either the header or the body and leave the other
 * intact. The parser returns a list of parts or nothing at all, and the tests keep an empty list
 * apart from nothing.
 */
#include "api_server_kit/multipart_form.h"

#include <gtest/gtest.h>

namespace pellbrook::apiserver {
namespace {

const QString kType = QStringLiteral("multipart/form-data; boundary=XyZ");

// The line break after each part belongs to the next delimiter, not to the part: form({"p"}) gives
// "--XyZ", "p" and "--XyZ--" on three lines.
QByteArray form(std::initializer_list<QByteArray> parts, bool closed = true) {
  QByteArray body;
  for (const QByteArray& p : parts) body += "--XyZ\r\n" + p + "\r\n";
  if (closed) body += "--XyZ--\r\n";
  return body;
}

TEST(MultipartForm, PartsAreTakenApartWithNameFileNameTypeAndBytes) {
  // The length is given because the data holds a zero byte, at which a plain C string would end
  // after 10 of the 12 bytes. "--Xy" falls one letter short of the delimiter.
  const QByteArray jpeg("\xff\xd8\r\n--Xy\r\n\x00\x01", 12);
  const QByteArray body =
      form({"Content-Disposition: form-data; name=\"title\"\r\n\r\n真题 2024",
            "Content-Disposition: form-data; name=\"price\"\r\n\r\n",
            "content-disposition: form-data; name=\"file\"; filename=\"image.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" +
                jpeg});
  const auto parts = parseMultipartForm(kType, body);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 3);
  EXPECT_EQ((*parts)[0].name, "title");
  EXPECT_EQ((*parts)[0].text(), "真题 2024");
  EXPECT_FALSE((*parts)[0].fileName);
  EXPECT_EQ((*parts)[1].text(), "");
  EXPECT_EQ((*parts)[2].fileName, QStringLiteral("image.jpg"));
  EXPECT_EQ((*parts)[2].mediaType, "image/jpeg");
  EXPECT_EQ((*parts)[2].bytes, jpeg) << "bytes that look like a delimiter but are none stay";
  // Compares addresses: the result points into the list, so it is valid only as long as the list
  // is.
  EXPECT_EQ(findFormPart(*parts, "file"), &(*parts)[2]);
  EXPECT_EQ(findFormPart(*parts, "none"), nullptr);
}

TEST(MultipartForm, WhatIsNoFormGivesNone) {
  // Accepted further down with a matching type, which shows that the first three rows fail because
  // of their type alone.
  const QByteArray good = form({"Content-Disposition: form-data; name=\"a\"\r\n\r\n1"});
  struct Case {
    const char* what;
    QString type;
    QByteArray body;
  };
  const std::vector<Case> cases{
      {"a JSON body", "application/json", good},
      {"no boundary", "multipart/form-data", good},
      {"another boundary", "multipart/form-data; boundary=Other", good},
      {"not closed", kType, form({"Content-Disposition: form-data; name=\"a\"\r\n\r\n1"}, false)},
      {"a part without a name", kType, form({"Content-Disposition: form-data\r\n\r\n1"})},
      {"a part without headers' end", kType, "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n--XyZ--"},
      {"an attachment, not form data", kType, form({"Content-Disposition: attachment; name=\"a\"\r\n\r\n1"})},
      {"empty", kType, ""},
  };
  for (const Case& c : cases) EXPECT_FALSE(parseMultipartForm(c.type, c.body)) << c.what;
  EXPECT_TRUE(parseMultipartForm("Multipart/Form-Data; boundary=\"XyZ\"", good)) << "a quoted boundary, any case";
  // A closing delimiter alone is a valid form with no parts, unlike the empty body above.
  const auto empty = parseMultipartForm(kType, "--XyZ--\r\n");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->isEmpty());
}

}  // namespace
}  // namespace pellbrook::apiserver
