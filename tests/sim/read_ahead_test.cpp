// A regular file longer than a block is read a block ahead on a second
// thread: the blocks, the end and the descriptor's position after every
// fill are those of the file read in turn; a small file, a pipe and a
// process on one core start no thread; a reader that ends early, with the
// thread's read under way, leaves no thread behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/block_input.h"
#include "sim/read_ahead.h"
#include "tests/support/named_threads.h"

namespace {

using sim::BlockInput;
using ReadAheadUse = BlockInput::ReadAheadUse;
constexpr size_t kBlock = BlockInput::kBlockBytes;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The threads that read ahead, now and once those that ended are gone.
size_t reading_threads() { return testing_support::threads_named(sim::kReadAheadThreadName); }
size_t reading_threads_left() { return testing_support::threads_named_left(sim::kReadAheadThreadName); }

class ReadAheadTest : public ::testing::Test {
 protected:
  void TearDown() override { std::remove(path_.c_str()); }
  // A file of `bytes` bytes, each its offset's, open for reading at `at`.
  File file_of(size_t bytes, long at = 0) {
    bytes_.resize(bytes);
    for (size_t i = 0; i < bytes; ++i) bytes_[i] = static_cast<unsigned char>(i * 13 + i / 4093);
    File f(std::fopen(path_.c_str(), "w+b"), std::fclose);
    EXPECT_TRUE(f);
    EXPECT_EQ(std::fwrite(bytes_.data(), 1, bytes, f.get()), bytes);
    std::fflush(f.get());
    std::fseek(f.get(), at, SEEK_SET);
    return f;
  }
  std::string path_ = "/tmp/brimlow-read-ahead-" + std::to_string(getpid());
  std::vector<unsigned char> bytes_;
};

// What every fill of a reader gives: each block's first offset in the file
// and its bytes, and where the descriptor stands after it.
struct Fill {
  bool more;
  std::vector<unsigned char> block;
  off_t position;
  bool operator==(const Fill&) const = default;
};

std::vector<Fill> fills(std::FILE* f, ReadAheadUse use) {
  BlockInput input(f, use);
  std::vector<Fill> seen;
  for (;;) {
    bool more = input.fill();
    seen.push_back({more, {input.data(), input.data() + input.size()}, ::lseek(fileno(f), 0, SEEK_CUR)});
    input.skip(input.size());
    if (!more) break;
  }
  seen.push_back({input.fill(), {}, ::lseek(fileno(f), 0, SEEK_CUR)});  // once more past the end
  return seen;
}

TEST_F(ReadAheadTest, BlocksEndAndPositionAreThoseOfReadsInTurn) {
  struct Case {
    size_t bytes;
    long at;  // where the stream stands when the reader starts
  } cases[] = {{3 * kBlock + 123, 0}, {3 * kBlock + 123, 1000}, {2 * kBlock, 0}, {kBlock + 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " bytes from " + std::to_string(c.at));
    File f = file_of(c.bytes, c.at);
    std::vector<Fill> in_turn = fills(f.get(), ReadAheadUse::never);
    // The blocks in turn are the file's bytes from `at`, a block each.
    std::vector<unsigned char> joined;
    for (const Fill& fill : in_turn) joined.insert(joined.end(), fill.block.begin(), fill.block.end());
    ASSERT_EQ(joined, std::vector<unsigned char>(bytes_.begin() + c.at, bytes_.end()));
    ASSERT_EQ(in_turn.back().position, static_cast<off_t>(c.bytes));
    std::fseek(f.get(), c.at, SEEK_SET);
    EXPECT_TRUE(fills(f.get(), ReadAheadUse::always) == in_turn);
  }
}

TEST_F(ReadAheadTest, StartsAThreadOnlyForAFileLongerThanABlock) {
  struct Case {
    size_t bytes;
    bool thread;
  } cases[] = {{kBlock / 2, false}, {kBlock, false}, {kBlock + 1, true}, {3 * kBlock, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " bytes");
    File f = file_of(c.bytes);
    ASSERT_EQ(reading_threads_left(), 0u);
    BlockInput input(f.get(), ReadAheadUse::always);
    ASSERT_TRUE(input.fill());
    EXPECT_EQ(input.reading_ahead(), c.thread);
    EXPECT_EQ(reading_threads(), c.thread ? 1u : 0u);
  }
}

TEST_F(ReadAheadTest, OnOneCoreNoThreadStarts) {
  cpu_set_t given, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof given, &given), 0);
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  File f = file_of(3 * kBlock);
  {
    BlockInput input(f.get());
    EXPECT_TRUE(input.fill());
    EXPECT_FALSE(input.reading_ahead());
    EXPECT_EQ(reading_threads(), 0u);
  }
  sched_setaffinity(0, sizeof given, &given);
}

TEST_F(ReadAheadTest, APipeIsReadInTurn) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(kBlock));
  std::vector<unsigned char> sent(3 * kBlock, 7);
  std::thread writer([&] {
    for (size_t at = 0; at < sent.size();) {
      ssize_t n = ::write(ends[1], sent.data() + at, sent.size() - at);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    ::close(ends[1]);
  });
  File f(fdopen(ends[0], "rb"), std::fclose);
  size_t got = 0;
  {
    BlockInput input(f.get(), ReadAheadUse::always);
    while (input.fill()) {
      EXPECT_FALSE(input.reading_ahead());
      got += input.size();
      input.skip(input.size());
    }
  }
  writer.join();
  EXPECT_EQ(got, sent.size());
}

// Ended after one block or two, while the thread reads the next: the
// reader waits for that read and joins the thread.
TEST_F(ReadAheadTest, AnEarlyEndLeavesNoThread) {
  File f = file_of(4 * kBlock);
  for (int blocks = 1; blocks <= 2; ++blocks) {
    for (int round = 0; round < 20; ++round) {
      std::fseek(f.get(), 0, SEEK_SET);
      std::optional<BlockInput> input(std::in_place, f.get(), ReadAheadUse::always);
      for (int k = 0; k < blocks; ++k) {
        ASSERT_TRUE(input->fill());
        input->skip(input->size());
      }
      ASSERT_TRUE(input->reading_ahead());
      input.reset();
      ASSERT_EQ(::lseek(fileno(f.get()), 0, SEEK_CUR), static_cast<off_t>(blocks * kBlock)) << "as reads in turn leave it";
    }
  }
  EXPECT_EQ(reading_threads_left(), 0u);
}

}  // namespace
