// A raw reader's counts after every read: records, bytes and how far into
// the input it has taken, while records come whole from a block read (taken
// by moving past them and counted later), are pieced across a block's end,
// come first from bytes fed first, are kept for a snapshot, and at the end
// leave a part-record. The same with the file read a block ahead on a
// second thread and with it read in turn: the counts are the same.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/block_input.h"
#include "sim/read_ahead.h"
#include "sim/records.h"
#include "tests/support/named_threads.h"

namespace {

constexpr size_t kRecord = 83;

struct Case {
  const char* name;
  size_t fed_first;  // bytes fed first, of the records' stream
  bool keep;         // the bytes no step used are kept
  bool in_place;     // read in place, or copied out
};

using ReadAheadUse = sim::BlockInput::ReadAheadUse;

class RecordCounts : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { std::remove(path_.c_str()); }
  void follow_every_read(ReadAheadUse use);
  std::string path_ = "/tmp/brimlow-counts-" + std::to_string(getpid());
};

void RecordCounts::follow_every_read(ReadAheadUse use) {
  const Case& c = GetParam();
  // Two and a half blocks of records and a part-record, each byte its offset's.
  const size_t total = sim::BlockInput::kBlockBytes * 5 / 2 + 40;
  std::vector<unsigned char> stream(total);
  for (size_t i = 0; i < total; ++i) stream[i] = static_cast<unsigned char>(i * 7 + i / 251);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path_.c_str(), "w+b"), std::fclose);
  ASSERT_TRUE(file);
  ASSERT_EQ(std::fwrite(stream.data() + c.fed_first, 1, total - c.fed_first, file.get()), total - c.fed_first);
  std::rewind(file.get());

  ASSERT_EQ(testing_support::threads_named_left(sim::kReadAheadThreadName), 0u);
  std::optional<sim::RecordReader> read;
  read.emplace(file.get(), "counts", sim::RecordFormat::raw,
               sim::RecordLayout{{{"frame", SS_UINT8, static_cast<int>(kRecord)}}}, use);
  sim::RecordReader& reader = *read;
  if (c.fed_first) reader.feed_first({stream.begin(), stream.begin() + static_cast<long>(c.fed_first)});
  if (c.keep) reader.keep_unused();
  std::vector<unsigned char> copy(kRecord);
  const size_t whole = total / kRecord;
  for (size_t k = 1; k <= whole; ++k) {
    const unsigned char* record = copy.data();
    if (c.in_place) record = reader.next_in_place();
    else ASSERT_TRUE(reader.next(copy.data()));
    ASSERT_NE(record, nullptr) << "record " << k;
    if (use != ReadAheadUse::with_cores && (k - 1) * kRecord <= c.fed_first && k * kRecord > c.fed_first) {
      ASSERT_EQ(testing_support::threads_named(sim::kReadAheadThreadName), use == ReadAheadUse::always ? 1u : 0u)
          << "after the file's first block, a thread reads ahead or none";
    }
    ASSERT_EQ(std::vector<unsigned char>(record, record + kRecord),
              std::vector<unsigned char>(stream.begin() + static_cast<long>((k - 1) * kRecord),
                                         stream.begin() + static_cast<long>(k * kRecord)))
        << "record " << k;
    ASSERT_EQ(reader.records(), k);
    ASSERT_EQ(reader.bytes(), k * kRecord);
    ASSERT_EQ(reader.taken(), k * kRecord);
    ASSERT_EQ(reader.input_taken(), k * kRecord - std::min(c.fed_first, k * kRecord));
    if (c.keep) {
      ASSERT_EQ(reader.unused().size(), kRecord + c.fed_first - std::min(c.fed_first, k * kRecord));
      reader.mark_used();
    }
  }
  if (c.in_place) EXPECT_EQ(reader.next_in_place(), nullptr);
  else EXPECT_FALSE(reader.next(copy.data()));
  const size_t rest = total - whole * kRecord;
  EXPECT_EQ(reader.trailing_bytes(), rest);
  EXPECT_EQ(reader.records(), whole);
  EXPECT_EQ(reader.bytes(), total);
  EXPECT_EQ(reader.taken(), total);
  EXPECT_EQ(reader.input_taken(), total - c.fed_first);
  read.reset();
  EXPECT_EQ(testing_support::threads_named_left(sim::kReadAheadThreadName), 0u);
}

TEST_P(RecordCounts, FollowEveryRead) { follow_every_read(ReadAheadUse::with_cores); }
TEST_P(RecordCounts, FollowEveryReadReadAhead) { follow_every_read(ReadAheadUse::always); }
TEST_P(RecordCounts, FollowEveryReadInTurn) { follow_every_read(ReadAheadUse::never); }

INSTANTIATE_TEST_SUITE_P(Reads, RecordCounts,
                         ::testing::Values(Case{"InPlace", 0, false, true}, Case{"Copied", 0, false, false},
                                           Case{"InPlaceKept", 0, true, true}, Case{"CopiedKept", 0, true, false},
                                           Case{"InPlaceAfterBytesFedFirst", 2 * kRecord + 5, false, true},
                                           Case{"CopiedAfterBytesFedFirst", 2 * kRecord + 5, false, false},
                                           Case{"InPlaceKeptAfterBytesFedFirst", 7, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
