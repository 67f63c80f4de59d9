/*
 * Checks how a request head is split into method, path, query and Basic login, which heads are
 * refused, and where the head ends in a buffer.
 */
#include "sim/videoserver/http_request.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

TEST(HttpRequest, ReadsPathQueryAndBasicLogin)
{
    // The lower-case header name and the two spaces before its value must not cost the login.
    const auto request =
        parse_http_request("GET /cgi-bin/stream.hgd?channel=2 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                           "authorization:  Basic YWRtaW46cDpzcw==\r\n\r\n");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->path, u"/cgi-bin/stream.hgd"_s);
    EXPECT_EQ(request->query.queryItemValue(u"channel"_s), u"2"_s);
    ASSERT_TRUE(request->user);
    EXPECT_EQ(*request->user, u"admin"_s);
    EXPECT_EQ(request->password, u"p:ss"_s); // only the first colon splits
}

TEST(HttpRequest, RefusesMalformedHeads)
{
    // In order: no path or version, a path without its leading slash, a space inside the path, a
    // foreign protocol, and nothing.
    for (const char *head : {"GET\r\n\r\n", "GET cgi-bin/video.jpg HTTP/1.0\r\n\r\n",
                             "GET /a b HTTP/1.0\r\n\r\n", "GET /video.jpg FTP/1.0\r\n\r\n", ""}) {
        EXPECT_FALSE(parse_http_request(head)) << head;
    }
    // A login that is not valid Basic is no login at all.
    const auto request = parse_http_request("GET / HTTP/1.0\r\nAuthorization: Basic !!!\r\n\r\n");
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->user);
}

TEST(HttpRequest, FindsTheEndOfTheHead)
{
    EXPECT_EQ(http_head_end("GET / HTTP/1.0\r\n"), -1);
    // The request line has 14 bytes and the two line ends 4, so the body starts at 18.
    EXPECT_EQ(http_head_end("GET / HTTP/1.0\r\n\r\nbody"), 18);
}

} // namespace
} // namespace vestra
