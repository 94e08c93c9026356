// Ordinal 2: one captured message per call, formatted with the Windows C runtime's wide
// printf meaning, kept in order, readable as UTF-8 and UTF-16, echoed on request.
#include <gtest/gtest.h>

#include <string>

#include "host_control.h"
#include "platform/host_services.h"

namespace {

using qdx::host::WideString;

class HostLogTest : public ::testing::Test {
 protected:
  void SetUp() override { qdx::host::Reset(); }
  void TearDown() override { qdx::host::Reset(); }
};

// Variadic arguments cannot be stored in a table, so each case wraps its whole HostLog call in a
// function. The lambdas must capture nothing, or they would not convert to this plain function
// pointer.
struct LogCase {
  const char* name;
  void (*log)();
  const char* expected;
};

class HostLogFormatTest : public HostLogTest, public ::testing::WithParamInterface<LogCase> {};

TEST_P(HostLogFormatTest, FormatsOneLine) {
  GetParam().log();
  // Comparing the whole list also catches a message that is split, doubled or dropped; the case
  // with an inner newline must still give one entry.
  EXPECT_EQ(qdx::host::LogLines(), std::vector<std::string>{GetParam().expected});
}

// In this wide printf meaning %s and %ls take wide text and %hs takes narrow text, whereas
// standard C reads %s as narrow even in a wide format. In the non-ASCII case the narrow byte E9
// must come out as U+00E9, which is C3 A9 in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Formats, HostLogFormatTest,
    ::testing::Values(
        LogCase{"WideTextForPercentS", [] { HostLog(W("[CAMFDecoder] %s / %ls"), W("InitDX11"), W("dx11")); },
                "[CAMFDecoder] InitDX11 / dx11"},
        LogCase{"NarrowTextForPercentHs", [] { HostLog(W("adapter %hs"), "AMD Radeon RX 580"); },
                "adapter AMD Radeon RX 580"},
        LogCase{"Integers", [] { HostLog(W("error! %s[%d] %d"), W("CAMFDecoder"), 12, -1); },
                "error! CAMFDecoder[12] -1"},
        LogCase{"Hex", [] { HostLog(W("err:0x%08x %x"), 0x19u, 0x1100003Eu); }, "err:0x00000019 1100003e"},
        LogCase{"NoArguments", [] { HostLog(W("[qdx_amd.dll] Create AMD Decoder Failed")); },
                "[qdx_amd.dll] Create AMD Decoder Failed"},
        LogCase{"NoLineEndAdded", [] { HostLog(W("two\nlines")); }, "two\nlines"},
        LogCase{"NonAsciiBecomesUtf8", [] { HostLog(W("%s %hs"), W("\u00C9t\u00E9 \u20AC"), "\xE9"); },
                "\xC3\x89t\xC3\xA9 \xE2\x82\xAC \xC3\xA9"},
        LogCase{
            "MemoryLine",
            [] { HostLog(W("[qdx_amd.dll] GPU available memory is : %d MB, required: %d MB"), 4096, 240); },
            "[qdx_amd.dll] GPU available memory is : 4096 MB, required: 240 MB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostLogTest, KeepsEveryCallInOrderUntilCleared) {
  HostLog(W("first"));
  // An empty message must keep its own entry, or the list would hold two lines while the call
  // count says three.
  HostLog(W(""));
  HostLog(W("third %d"), 3);
  EXPECT_EQ(qdx::host::LogLines(), (std::vector<std::string>{"first", "", "third 3"}));
  EXPECT_EQ(qdx::host::WideLogLines(), (std::vector<WideString>{W("first"), W(""), W("third 3")}));
  EXPECT_EQ(qdx::host::Calls().log, 3u);
  qdx::host::ClearLog();
  EXPECT_TRUE(qdx::host::LogLines().empty());
  HostLog(W("after"));
  EXPECT_EQ(qdx::host::LogLines(), std::vector<std::string>{"after"});
}

TEST_F(HostLogTest, LongMessagesAreKeptWhole) {
  // With the brackets the message is 5002 units long, so a formatter that cut its text at a
  // smaller fixed size would fail here.
  const WideString longText(5000, W('x'));
  HostLog(W("<%s>"), longText.c_str());
  ASSERT_EQ(qdx::host::WideLogLines().size(), 1u);
  EXPECT_EQ(qdx::host::WideLogLines()[0], W("<") + longText + W(">"));
}

TEST_F(HostLogTest, EchoesToStderrOnlyWhenAsked) {
  // Capture starts before the first message, so an echo that was on from the start would show up
  // as an extra line.
  testing::internal::CaptureStderr();
  HostLog(W("quiet"));
  qdx::host::SetLogEcho(true);
  HostLog(W("loud %d"), 1);
  HostLog(W("ends in a newline\n"));
  qdx::host::SetLogEcho(false);
  HostLog(W("quiet again"));
  // The echo ends each message with one newline: it adds one after "loud 1" but no second one to
  // the text that already has it. The captured messages themselves get none added, as the format
  // cases check.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "loud 1\nends in a newline\n");
  EXPECT_EQ(qdx::host::LogLines().size(), 4u) << "echo or not, every message is captured";
}

}  // namespace
