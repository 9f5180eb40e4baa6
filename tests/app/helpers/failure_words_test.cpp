// Failures as the user reads them: causes a user can act on in plain words, a server's JSON error body cut
// to its message, anything else as the core wrote it.
#include "app/support/FailureWords.h"
#include "tests/app/support/QtPrinting.h"

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

TEST(FailureWords, AServersJsonErrorBodyIsCutToItsMessage) {
  struct Case {
    const char* chain;
    const char* reason;
  };
  const Case cases[] = {
      {R"(summarize: openai-compatible POST HTTP 500 Internal Server Error: {"error":{"message":"model not loaded","type":"server_error"}})",
       "summarize: openai-compatible POST HTTP 500 Internal Server Error: model not loaded"},
      {R"(summarize: HTTP 400 Bad Request: {"error":"context too long"})",
       "summarize: HTTP 400 Bad Request: context too long"},
      {R"(summarize: HTTP 404 Not Found: {"message":"no such model"})", "summarize: HTTP 404 Not Found: no such model"},
      // Bodies without a message stay whole: the user sees what the server sent.
      {R"(summarize: HTTP 502 Bad Gateway: <html>bad gateway</html>)",
       "summarize: HTTP 502 Bad Gateway: <html>bad gateway</html>"},
      {R"(summarize: HTTP 500 Internal Server Error: {"error":{"code":7}})",
       R"(summarize: HTTP 500 Internal Server Error: {"error":{"code":7}})"},
      {"summarize: anthropic JSON: unexpected end", "summarize: anthropic JSON: unexpected end"},
  };
  for (const Case& c : cases) {
    const FailureWords::Plain plain = FailureWords::plain(QString::fromUtf8(c.chain));
    EXPECT_EQ(plain.reason, QString::fromUtf8(c.reason)) << c.chain;
    EXPECT_TRUE(plain.advice.isEmpty()) << c.chain;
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
