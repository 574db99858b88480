/*
 * Saves and restores a block's state through a list of memory spans, gathered once and then walked
 * in the same order both ways, so the flat copy needs no offsets. Separately, it drains pending
 * pipe input and words byte ranges for messages.
 */
#include "sim/resume.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/block/block_record.h"

namespace sim {

BlockBytes::BlockBytes(Block& block) {
  SimStruct* S = block.record();
  size_t n = 0;
  // Spans point into the block's own buffers, so these must neither move nor change size while
  // this object is in use.
  for (host::WorkVector& w : S->dwork)
    if (!w.bytes.empty()) spans_.push_back({w.bytes.data(), w.bytes.size()});
  for (auto& out : S->output_signals)
    if (!out.empty()) spans_.push_back({out.data(), out.size()});
  for (const Span& s : spans_) n += s.bytes;
  bytes_.resize(n);
  take();
}

void BlockBytes::take() {
  unsigned char* to = bytes_.data();
  for (const Span& s : spans_) {
    std::memcpy(to, s.at, s.bytes);
    to += s.bytes;
  }
}

void BlockBytes::put_back() const {
  const unsigned char* from = bytes_.data();
  for (const Span& s : spans_) {
    std::memcpy(s.at, from, s.bytes);
    from += s.bytes;
  }
}

std::vector<unsigned char> read_waiting_input(std::FILE* in, size_t limit) {
  std::vector<unsigned char> bytes;
  struct stat st;
  int fd = fileno(in);
  if (fd < 0 || fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) return bytes;
  int flags = fcntl(fd, F_GETFL);
  // Without this flag, fread would wait for more input once the pipe ran empty.
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return bytes;
  std::clearerr(in);  // the interrupted read left its error
  unsigned char block[1 << 16];
  while (bytes.size() < limit) {
    size_t wanted = std::min(sizeof block, limit - bytes.size());
    size_t n = std::fread(block, 1, wanted, in);
    bytes.insert(bytes.end(), block, block + n);
    if (n < wanted) break;  // the pipe is empty, or closed
  }
  // A short read leaves end-of-file or error set, which would outlast the drain.
  std::clearerr(in);
  fcntl(fd, F_SETFL, flags);
  return bytes;
}

std::string input_range_text(const std::string& input, size_t begin, size_t end, size_t kept) {
  auto bytes = [&](size_t from, size_t to) {
    return "bytes " + std::to_string(from + 1) + " to " + std::to_string(to);
  };
  // With 10 bytes kept, a record at 8 to 16 is the last 2 kept and input bytes 1 to 6.
  if (begin >= kept) return input + " " + bytes(begin - kept, end - kept);
  if (end <= kept) return bytes(begin, end) + " of those the loaded snapshot file kept";
  return "the last " + std::to_string(kept - begin) + " bytes the loaded snapshot file kept and " + input + " " +
         bytes(0, end - kept);
}

}  // namespace sim
