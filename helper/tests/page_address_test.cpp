// Web addresses: the page address, the whole address without credentials and the host.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "helper/context/page_address.h"

namespace parlevox {
namespace {

using platform::AXUrl;
using platform::AXValue;

const std::string longPath = std::string(100'000, 'a');
const std::string thumbs = "\U0001F44D\U0001F3FD";  // one character of four UTF-16 units

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct Row {
  std::string address;
  std::optional<std::string> page, whole, host;
};

TEST(PageAddress, HostAndPathWholeAddressAndHost) {
  const std::optional<std::string> none;
  const Row rows[] = {
      {"https://example.com/", "example.com", "https://example.com/", "example.com"},
      // The parser's "/" for an empty path is not added to the whole address.
      {"https://example.com", "example.com", "https://example.com", "example.com"},
      {"https://example.com/a/b?q=1&r=2#frag", "example.com/a/b",
       "https://example.com/a/b?q=1&r=2#frag", "example.com"},
      {"HTTPS://Example.COM/Path", "Example.COM/Path", "https://Example.COM/Path", "Example.COM"},
      {"https://user:secret@example.com:8443/x?y", "example.com/x", "https://example.com:8443/x?y",
       "example.com"},
      {"https://user@example.com?x", "example.com", "https://example.com?x", "example.com"},
      {"http://:pw@h.test/", "h.test", "http://h.test/", "h.test"},
      {"http://u:p%40ss@host:99/p;x?y", "host/p;x", "http://host:99/p;x?y", "host"},
      {"https://example.com/a/../b/./c", "example.com/a/../b/./c", "https://example.com/a/../b/./c",
       "example.com"},
      // IPv6 hosts keep their brackets; a zone is not part of the host.
      {"http://[::1]:8080/path", "[::1]/path", "http://[::1]:8080/path", "[::1]"},
      {"http://[fe80::1%25eth0]/", "[fe80::1]", "http://[fe80::1%25eth0]/", "[fe80::1]"},
      // Paths read as decoded text unless decoding gives control characters or non-UTF-8.
      {"https://de.wikipedia.org/wiki/Stra%C3%9Fe", "de.wikipedia.org/wiki/Straße",
       "https://de.wikipedia.org/wiki/Stra%C3%9Fe", "de.wikipedia.org"},
      {"https://example.com/a%20b%2Fc", "example.com/a b/c", "https://example.com/a%20b%2Fc",
       "example.com"},
      {"https://example.com/a%00b", "example.com/a%00b", "https://example.com/a%00b",
       "example.com"},
      {"https://example.com/%FF", "example.com/%FF", "https://example.com/%FF", "example.com"},
      // International host names as written, encoded ones decoded; punycode stays punycode.
      {"https://bücher.de/straße", "bücher.de/straße", "https://bücher.de/straße", "bücher.de"},
      {"https://b%C3%BCcher.de/", "bücher.de", "https://bücher.de/", "bücher.de"},
      {"https://xn--bcher-kva.de/", "xn--bcher-kva.de", "https://xn--bcher-kva.de/",
       "xn--bcher-kva.de"},
      // Cuts count user-perceived characters.
      {"https://example.com/" + longPath, "example.com/" + longPath.substr(0, 138),
       ("https://example.com/" + longPath).substr(0, 4000), "example.com"},
      {"https://h/" + repeat(thumbs, 4000), "h/" + repeat(thumbs, 148),
       "https://h/" + repeat(thumbs, 3990), "h"},
      {"https://" + std::string(200, 'a') + ".com/x", std::string(150, 'a'),
       "https://" + std::string(200, 'a') + ".com/x", std::string(120, 'a')},
      // Not a web page address.
      {"file:///tmp/a.html", none, none, none},
      {"about:blank", none, none, none},
      {"data:text/html,hi", none, none, none},
      {"ftp://example.com/", none, none, none},
      {"chrome://settings", none, none, none},
      {"javascript:alert(1)", none, none, none},
      {"example.com/x", none, none, none},
      {"https://", none, none, none},
      {"https:///path", none, none, none},  // the parser would take "path" for the host
      {"http:/example.com/x", none, none, none},
      {"https://ex ample.com/", none, none, none},
      {"https://example.com/a b", none, none, none},
      {std::string("https://example.com/\0.evil.test", 31), none, none, none},
      {"", none, none, none},
  };
  for (const auto& row : rows) {
    const auto shown = row.address.substr(0, 80);
    EXPECT_EQ(pageAddress(row.address), row.page) << shown;
    EXPECT_EQ(wholeAddress(row.address), row.whole) << shown;
    EXPECT_EQ(hostOf(row.address), row.host) << shown;
  }
}

TEST(PageAddress, PageHostReadsUrlValuesAndStrings) {
  EXPECT_EQ(pageHost(AXValue(AXUrl{"https://www.example.com/x"})), "www.example.com");
  EXPECT_EQ(pageHost(AXValue(std::u16string(u"http://h.test:8080"))), "h.test");
  EXPECT_EQ(pageHost(AXValue(AXUrl{"file:///x"})), std::nullopt);
  EXPECT_EQ(pageHost(AXValue(true)), std::nullopt);
  EXPECT_EQ(pageHost(std::nullopt), std::nullopt);
  // A lone surrogate from the application is repaired, not a reason to drop the host.
  EXPECT_EQ(pageHost(AXValue(std::u16string(u"https://h.test/\xD800"))), "h.test");
}

}  // namespace
}  // namespace parlevox
