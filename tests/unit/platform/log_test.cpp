#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"

using namespace tapete::platform;

// Lines of normal play reach the log only when verbose; warnings always; a capture sees both.
TEST(Log, DetailLinesOnlyWhenVerbose) {
    std::vector<std::string> got;
    LogSink before = setLogSink([&](std::string_view l) { got.emplace_back(l); });
    logDetail("sentado");
    logLine("aviso");
    setVerbose(true);
    logDetail("en segundo plano");
    setVerbose(false);
    logDetail("otra vez");
    setLogSink(std::move(before));
    EXPECT_EQ(got, (std::vector<std::string>{"aviso", "en segundo plano"}));

    LogCapture capture;
    logDetail("sentado");
    EXPECT_TRUE(capture.contains("sentado"));
}
