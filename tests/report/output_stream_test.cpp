/*
 * Checks how a buffered output stream passes bytes to its sink, and how it behaves while an I/O
 * error code is pending. Each test writes through the fixture's stream and looks at what the
 * recording sink collected, so both the bytes and the cuts between transfers show. The pending
 * code lives outside the stream, and TakePendingIoError reads and clears it in one step; the
 * fixture empties it before and after each test so that one test's failure can't silence the next
 * one's writes.
 */
#include "report/output_stream.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "recording_sink.h"
#include "tests/probes/io_faults.h"

namespace {

class OutputStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    report::TakePendingIoError();
    stream.OpenForOutput(sink);
  }
  void TearDown() override { report::TakePendingIoError(); }

  std::vector<std::size_t> TransferSizes() const {
    std::vector<std::size_t> sizes;
    for (const auto& transfer : sink.transfers) sizes.push_back(transfer.size());
    return sizes;
  }

  // Declared before the stream that writes to it, so it is destroyed after that stream.
  RecordingSink sink;
  report::OutputStream stream;
};

TEST_F(OutputStreamTest, LineEndHandsOnTheWholeLineInOneTransfer) {
  stream.WriteText("abc", 0);
  stream.WriteText("def", 0);
  EXPECT_TRUE(sink.transfers.empty());
  stream.EndLine();
  EXPECT_EQ(sink.transfers, std::vector<std::string>{"abcdef\r\n"});
}

TEST_F(OutputStreamTest, TextFieldGetsBlanksInFrontUpToItsWidth) {
  struct Case {
    std::string text;
    int width;
    std::string shown;
  };
  const Case cases[] = {
      {"ab", 5, "   ab"},
      {"abcdef", 3, "abcdef"},
      {"ab", 2, "ab"},
      {"ab", 0, "ab"},
      {"ab", -4, "ab"},
      {"", 3, "   "},
      {"x", 300, std::string(299, ' ') + "x"},
  };
  for (const Case& c : cases) {
    sink.transfers.clear();
    stream.WriteText(c.text, c.width);
    stream.Flush();
    // The pieces are joined because a wide field can outgrow the buffer: 299 blanks and the x
    // arrive as 256 and 44 bytes.
    std::string shown;
    for (const auto& transfer : sink.transfers) shown += transfer;
    EXPECT_EQ(shown, c.shown) << "width " << c.width;
  }
}

// A write that doesn't fit fills the buffer up, hands it on, and goes on in
// the emptied buffer; the line end hands on the rest.
TEST_F(OutputStreamTest, BufferBoundary) {
  struct Case {
    std::size_t text_length;
    std::vector<std::size_t> transfers;
  };
  const Case cases[] = {
      {60, {62}},             // a report line
      {254, {256}},           // the line exactly fills the buffer
      {255, {256, 1}},        // CR LF split across the boundary
      {256, {256, 2}},        // the text alone fills it
      {600, {256, 256, 90}},  // several fills
  };
  for (const Case& c : cases) {
    sink.transfers.clear();
    stream.WriteText(std::string(c.text_length, 'a'), 0);
    stream.EndLine();
    // For 600 bytes of text the line is 602 long with its CR LF: two fills of 256 leave 90 for the
    // line end.
    EXPECT_EQ(TransferSizes(), c.transfers) << c.text_length << " bytes of text";
    std::string all;
    for (const auto& transfer : sink.transfers) all += transfer;
    EXPECT_EQ(all, std::string(c.text_length, 'a') + "\r\n");
  }
}

TEST_F(OutputStreamTest, FlushHandsOnOnlyWhatIsBuffered) {
  stream.Flush();
  // An empty buffer gives no transfer at all, not an empty one.
  EXPECT_TRUE(sink.transfers.empty());
  stream.WriteText("partial", 0);
  stream.Flush();
  stream.Flush();
  EXPECT_EQ(sink.transfers, std::vector<std::string>{"partial"});
}

TEST_F(OutputStreamTest, WritesOnAStreamNotOpenForOutputRecordTheirCode) {
  for (const probes::IoFault& fault : probes::kIoFaults) {
    SCOPED_TRACE(fault.name);
    probes::PutInFaultState(fault, stream);
    stream.WriteText("x", 0);
    EXPECT_EQ(report::TakePendingIoError(), fault.number);
    // The first take must have cleared the code; a leftover one would let the next expectation
    // pass without a new failure.
    EXPECT_EQ(report::TakePendingIoError(), 0);
    stream.EndLine();
    EXPECT_EQ(report::TakePendingIoError(), fault.number);
    stream.WriteNumber(1.5, 1, 0);
    EXPECT_EQ(report::TakePendingIoError(), fault.number);
  }
  EXPECT_TRUE(sink.transfers.empty());
}

TEST_F(OutputStreamTest, WritesDoNothingWhileACodeIsPending) {
  stream.Close();
  stream.WriteText("x", 0);  // records 103
  // Reopening leaves the pending code in place, so the writes below are dropped, not kept for
  // later.
  stream.OpenForOutput(sink);
  stream.WriteText("lost", 4);
  stream.WriteNumber(2.5, 1, 0);
  stream.EndLine();
  stream.Flush();
  EXPECT_TRUE(sink.transfers.empty());
  // The first code stays: a later failing write doesn't overwrite it.
  stream.OpenForInput();
  stream.WriteText("x", 0);
  EXPECT_EQ(report::TakePendingIoError(), 103);

  stream.OpenForOutput(sink);
  stream.WriteText("kept", 0);
  stream.EndLine();
  EXPECT_EQ(sink.transfers, std::vector<std::string>{"kept\r\n"});
}

}  // namespace
