#include "engine/platform/Url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine::platform {
namespace {

using engine::log::Level;

struct UrlCase {
  std::string url;
  bool accepted;
};

const std::vector<UrlCase> kUrls = {
    {"http://example.com", true},
    {"https://example.com/path?q=1&r=%20#frag", true},
    {"HTTPS://Example.COM/", true},
    {"hTtP://a", true},
    {"https://example.com:8443/x", true},
    {"https://example.com?x=1", true},
    {"https://user:pw@example.com/", true},
    {"http://[::1]:8080/", true},
    {"https://bücher.example/straße", true},
    {"", false},
    {"example.com", false},
    {"www.example.com/path", false},
    {"ftp://example.com", false},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"mailto:someone@example.com", false},
    {"httpx://example.com", false},
    {"http:/example.com", false},
    {"http//example.com", false},
    {"http://", false},
    {"https:///path", false},
    {"http://:80/", false},
    {"https://user@/x", false},
    {"https://[::1/", false},
    {"https://example.com:port/", false},
    {"https://example.com:99999/", false},
    {"https://exa\\mple.com", false},
    {" https://example.com", false},
    {"https://exa mple.com", false},
    {"https://example.com/a b", false},
    {"https://example.com/\n", false},
    {"https://example.com\t/", false},
    {std::string("https://example.com/\0x", 22), false},
    {"https://example.com/\x7f", false},
    {"https://example.com/\xc2\x85", false},      // NEL, a C1 control
    {"https://example.com/\xe2\x80\xa8", false},  // line separator
    {"https://example.com/\xc2\xa0", false},      // no-break space
    {"https://example.com/\xff", false},          // not UTF-8
};

class UrlTest : public ::testing::Test {
 protected:
  void TearDown() override { SetUrlOpener({}); }
};

TEST_F(UrlTest, HeadlessAcceptsOnlyHttpAndHttpsAddresses) {
  for (const auto& c : kUrls) {
    SCOPED_TRACE(c.url);
    log::Capture cap;
    EXPECT_EQ(OpenURL(c.url), c.accepted);
    EXPECT_EQ(IsOpenableUrl(c.url), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(cap.count(Level::Info, "open url: " + c.url), 1);
      EXPECT_EQ(cap.count(Level::Warning), 0);
    } else {
      EXPECT_EQ(cap.count(Level::Warning, "open url refused"), 1);
      EXPECT_EQ(cap.count(Level::Info), 0);
      for (const auto& e : cap.entries())
        EXPECT_EQ(e.text.find_first_of("\n\t\r"), std::string::npos) << "control characters are escaped in the log";
    }
  }
}

TEST_F(UrlTest, InstalledOpenerGetsOnlyAcceptedAddresses) {
  std::vector<std::string> opened;
  bool result = true;
  SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return result;
  });
  std::vector<std::string> expected;
  for (const auto& c : kUrls) {
    OpenURL(c.url);
    if (c.accepted) expected.push_back(c.url);
  }
  EXPECT_EQ(opened, expected);

  // A view into a longer buffer passes exactly its own characters.
  std::string buffer = "https://example.com/pageTRAILING";
  opened.clear();
  EXPECT_TRUE(OpenURL(std::string_view(buffer).substr(0, 24)));
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/page"});

  result = false;
  log::Capture cap;
  EXPECT_FALSE(OpenURL("https://example.com/"));
  EXPECT_EQ(cap.count(Level::Warning, "open url failed"), 1);

  SetUrlOpener({});
  opened.clear();
  EXPECT_TRUE(OpenURL("https://example.com/"));
  EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace engine::platform
