// Failures as the user reads them: causes a user can act on in plain words, anything else as the core wrote it.
#include "app/support/FailureWords.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

// The core already cuts a refusal's JSON body to its message; what it wrote reaches the user as written.
TEST(FailureWords, ARefusalReadsAsTheCoreWroteIt) {
  for (const char* chain : {
           "summarize: openai-compatible HTTP 500 Internal Server Error: model not loaded",
           R"(summarize: HTTP 500 Internal Server Error: {"error":{"code":7}})",
           "summarize: HTTP 502 Bad Gateway: <html>bad gateway</html>",
           "summarize: anthropic JSON: unexpected end",
       }) {
    const FailureWords::Plain plain = FailureWords::plain(QString::fromUtf8(chain) + QStringLiteral("\n"));
    EXPECT_EQ(plain.reason, QString::fromUtf8(chain));
    EXPECT_TRUE(plain.advice.isEmpty()) << chain;
  }
}

TEST(FailureWords, AnUnreachableServerIsNamedWithAdvice) {
  const FailureWords::Plain plain = FailureWords::plain(QStringLiteral(
      "summarize: openai-compatible POST: Couldn't connect to server: Failed to connect to 127.0.0.1 port 1234"));
  EXPECT_EQ(plain.sentence(QStringLiteral("Summary failed")),
            QStringLiteral("Summary failed: no connection to 127.0.0.1. Check your connection, then Retry."));
}

}  // namespace
}  // namespace minutari::app
