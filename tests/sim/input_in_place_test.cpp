// Input ports that read in place: a connection from a block that steps
// first and a raw source's record are read where they lie, and every
// reader of the port sees the bytes a copy would have given. The host
// refuses a signal that does not fit the port.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/block/block_record.h"
#include "sim/run.h"
#include "tests/support/module_fixture.h"

namespace {

constexpr size_t kValues = 33;                   // chart 7's port width
constexpr size_t kRecord = kValues * sizeof(double);

// Records of distinct doubles, record k value v = k + v / 64.
std::vector<unsigned char> records(size_t count) {
  std::vector<unsigned char> bytes(count * kRecord);
  for (size_t k = 0; k < count; ++k)
    for (size_t v = 0; v < kValues; ++v) {
      double x = static_cast<double>(k) + static_cast<double>(v) / 64;
      std::memcpy(bytes.data() + k * kRecord + v * 8, &x, 8);
    }
  return bytes;
}

// Each 8-byte value's bytes in reverse order, as the encoder gives them.
std::vector<unsigned char> reversed(const unsigned char* record) {
  std::vector<unsigned char> out(record, record + kRecord);
  for (size_t v = 0; v < kValues; ++v) std::reverse(out.begin() + static_cast<long>(8 * v), out.begin() + static_cast<long>(8 * v + 8));
  return out;
}

sim::ModelBlock encoder(const std::string& name) {
  sim::ModelBlock b;
  b.name = name;
  b.path = "M/" + name;
  b.machine = "Brimlow";
  b.chart = 7;
  return b;
}

// Records into encoder "first", whose output feeds encoder "second"; both outputs kept.
sim::Model chain(std::FILE* stream, sim::SourceEnd end) {
  sim::Model model;
  model.blocks = {encoder("first"), encoder("second")};
  model.connections = {{{"first", "frameOut"}, {"second", "frameIn"}}};
  sim::Source in{"values", {{"first", "frameIn"}}, "", {}, sim::RecordFormat::raw, end};
  in.stream = stream;
  model.sources.push_back(in);
  model.sinks.push_back({"once", {{"first", "frameOut"}}, "", sim::RecordFormat::raw});
  model.sinks.push_back({"twice", {{"second", "frameOut"}}, "", sim::RecordFormat::raw});
  return model;
}

// The bytes written into a pipe `piece` bytes at a time, so that records
// lie across the reader's reads; the write end closes when all are written.
struct PipeFeed {
  std::FILE* read_end = nullptr;
  std::thread writer;
  // `paced`: a pause after each write, so that a read takes one piece.
  PipeFeed(const std::vector<unsigned char>& bytes, size_t piece, bool paced = false) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("no pipe");
    read_end = fdopen(fds[0], "rb");
    writer = std::thread([&bytes, piece, paced, fd = fds[1]] {
      for (size_t at = 0; at < bytes.size(); at += piece) {
        if (write(fd, bytes.data() + at, std::min(piece, bytes.size() - at)) < 0) break;
        if (paced) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      close(fd);
    });
  }
  ~PipeFeed() {
    writer.join();
    std::fclose(read_end);
  }
};

struct StreamCase {
  const char* name;
  size_t records;
  size_t piece;  // bytes per write into the pipe
  bool paced = false;
};

// Every record, pieced or whole, reaches both blocks as it was read; after
// the end, whose bytes that fill no record are read over the last one, the
// first block's port still reads the last record, which "hold" gives again.
TEST(InputInPlace, ChainedBlocksReadEachRecordAsRead) {
  const StreamCase cases[] = {
      {"a record per write", 40, kRecord},
      {"records cut across writes", 40, 50},
      {"records over a block read", 4500, 1 << 16},  // 1.19 MB: the reader's 1 MB block ends inside one
      {"records at odd places in the reads", 40, 3 * kRecord + 5, true},  // doubles copied to where they may begin
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes = records(c.records);
    bytes.insert(bytes.end(), 7, 0xEE);  // no whole record: "hold" gives the one before
    PipeFeed feed(bytes, c.piece, c.paced);
    sim::Model model = chain(feed.read_end, sim::SourceEnd::hold);
    model.steps = static_cast<long>(c.records) + 2;
    sim::Run run(testing_support::shared_module(), model);
    long misaligned = 0;  // steps whose doubles the first block read where no double begins
    const sim::Block& first = run.block("first");
    run.add_observer([&misaligned, &first](const sim::Run&) {
      misaligned += reinterpret_cast<uintptr_t>(first.input(0)) % alignof(double) != 0;
    });
    sim::RunOutcome outcome = sim::run_to_end(run);
    ASSERT_EQ(outcome.failure, sim::RunFailure::none) << (outcome.errors.empty() ? "" : outcome.errors[0].text);
    EXPECT_EQ(misaligned, 0);
    const std::vector<unsigned char>& once = run.sink_data("once");
    const std::vector<unsigned char>& twice = run.sink_data("twice");
    ASSERT_EQ(once.size(), (c.records + 2) * kRecord);
    ASSERT_EQ(twice.size(), once.size());
    for (size_t step = 0; step < c.records + 2; ++step) {
      size_t k = std::min(step, c.records - 1);  // held after the end
      const unsigned char* record = bytes.data() + k * kRecord;
      ASSERT_EQ(std::vector<unsigned char>(once.begin() + static_cast<long>(step * kRecord),
                                           once.begin() + static_cast<long>((step + 1) * kRecord)),
                reversed(record))
          << "step " << step + 1;
      ASSERT_EQ(std::memcmp(twice.data() + step * kRecord, record, kRecord), 0) << "step " << step + 1;
    }
    const unsigned char* last = bytes.data() + (c.records - 1) * kRecord;
    EXPECT_EQ(std::memcmp(run.block("first").input(0), last, kRecord), 0);
    const sim::Block& second = run.block("second");
    EXPECT_EQ(std::memcmp(second.input(0), run.block("first").output(1), kRecord), 0);
  }
}

// A port that reads in place has no buffer of its own to write.
TEST(InputInPlace, APortThatReadsInPlaceGivesNoBufferToWrite) {
  std::vector<unsigned char> bytes = records(3);
  PipeFeed feed(bytes, kRecord);
  sim::Run run(testing_support::shared_module(), chain(feed.read_end, sim::SourceEnd::stop));
  sim::Block& second = run.block("second");
  try {
    second.input(0);
    FAIL() << "a buffer to write";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("input port 0 of block M/second reads in place"), std::string::npos) << e.what();
  }
  sim::run_to_end(run);
}

struct PointCase {
  const char* name;
  std::function<void(SimStruct*)> misuse;
  const char* fault;
};

TEST(InputInPlace, TheHostRefusesASignalThatDoesNotFitThePort) {
  testing_support::install_throwing_fault_handler();
  alignas(8) static unsigned char signal[24];
  const PointCase cases[] = {
      {"a signal narrower than the port", [](SimStruct* S) { host::point_input(S, 0, signal, SS_UINT8, 3); },
       "input port 0 of block M/S/C takes 4 elements of type 3, not 3 of type 3"},
      {"a signal of the port's bytes in another type", [](SimStruct* S) { host::point_input(S, 0, signal, SS_INT32, 1); },
       "input port 0 of block M/S/C takes 4 elements of type 3, not 1 of type 6"},
      {"a port past the last", [](SimStruct* S) { host::point_input(S, 3, signal, SS_UINT8, 4); }, "input port 3 of 3"},
      {"doubles where no double begins", [](SimStruct* S) { host::point_input(S, 2, signal + 4, SS_DOUBLE, 2); },
       "for input port 2 of block M/S/C does not begin on a multiple of its 8-byte elements"},
      {"a port without direct feedthrough", [](SimStruct* S) { host::point_input(S, 1, signal, SS_DOUBLE, 1); },
       "input port 1 of block M/S/C is not direct feedthrough"},
      {"no signal", [](SimStruct* S) { host::point_input(S, 0, nullptr, SS_UINT8, 4); }, "no signal for input port 0"},
      {"the own buffer of a port without direct feedthrough", [](SimStruct* S) { host::own_input(S, 1); },
       "is not direct feedthrough"},
  };
  for (const PointCase& c : cases) {
    SCOPED_TRACE(c.name);
    SimStruct* S = host::create_block("M/S/C", "Brimlow", 5,
                                      {{SS_UINT8, 4, true}, {SS_DOUBLE, 1, false}, {SS_DOUBLE, 2, true}}, {});
    const void* before = host::input_signal(S, 0);
    const void* before_doubles = host::input_signal(S, 2);
    try {
      c.misuse(S);
      ADD_FAILURE() << "no fault";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
    EXPECT_EQ(host::input_signal(S, 0), before) << "the port reads where it did";
    EXPECT_EQ(host::input_signal(S, 2), before_doubles) << "the port reads where it did";
    host::destroy_block(S);
  }
  SimStruct* gone = host::create_block("M/S/Gone", "Brimlow", 5, {{SS_UINT8, 4, true}}, {});
  host::destroy_block(gone);
  EXPECT_THROW(host::point_input(gone, 0, signal, SS_UINT8, 4), std::exception);
}

#ifndef NDEBUG
// In the test builds a step that changes what its input ports read is a
// host fault: here a call observer writes the record during the call.
TEST(InputInPlace, AStepThatWritesItsInputsIsAFaultInTheTestBuilds) {
  testing_support::install_throwing_fault_handler();
  std::vector<unsigned char> bytes = records(3);
  PipeFeed feed(bytes, kRecord);
  sim::Run run(testing_support::shared_module(), chain(feed.read_end, sim::SourceEnd::stop));
  const sim::Block& first = run.block("first");
  run.engine().observe_calls([&first](const sim::CallEvent& call) {
    if (call.block == &first && call.flag == SS_METHOD_OUTPUTS)
      static_cast<unsigned char*>(const_cast<void*>(first.input(0)))[0] ^= 1;
  });
  run.start();
  try {
    run.step();
    FAIL() << "no fault";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("the output step of block M/first wrote the signals of its input ports"),
              std::string::npos)
        << e.what();
  }
  run.engine().observe_calls(nullptr);
  run.terminate();
}
#endif

}  // namespace
