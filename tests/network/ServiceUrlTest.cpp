#include "network/ServiceUrl.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace kestrant {

TEST(ServiceUrl, OnlyHttpsAndLoopbackAddressesAreUsable) {
    for (const char* usable :
         {"https://counter.example", "https://counter.example:8443/api/", "HTTPS://counter.example",
          "http://localhost:8080", "http://127.0.0.1", "http://127.1.2.3/x", "http://[::1]:8080/"})
        EXPECT_TRUE(serviceBaseUrl(usable)) << usable;

    for (const char* unusable :
         {"", "   ", "counter.example", "/v1", "http://counter.example", "http://10.0.0.1",
          "http://localhost.example", "http://127.0.0.1.example", "http://[::2]", "ftp://localhost",
          "file:///etc/passwd", "https://", "https:///v1", "https://user:secret@counter.example",
          "https://user@counter.example", "https://counter.example?token=1", "https://counter.example/#there",
          "https://counter.example:99999", "https://counter example"})
        EXPECT_FALSE(serviceBaseUrl(unusable)) << unusable;
}

TEST(ServiceUrl, ThePathIsAppendedToTheBasesOwn) {
    for (const auto& [base, whole] :
         {std::pair("https://a.example", "https://a.example/v1/completions"),
          std::pair("https://a.example/", "https://a.example/v1/completions"),
          std::pair("https://a.example/api", "https://a.example/api/v1/completions"),
          std::pair("https://a.example/api/", "https://a.example/api/v1/completions"),
          std::pair("https://a.example/%2F%20x", "https://a.example/%2F%20x/v1/completions")})
        EXPECT_EQ(appendingPath(QUrl(base), "v1/completions").toString(QUrl::FullyEncoded).toStdString(),
                  whole);
}

}  // namespace kestrant
