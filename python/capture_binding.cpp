#include "python/capture_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "python/buffer_view.h"
#include "python/host_lock.h"
#include "python/loaded_module.h"
#include "python/run_errors.h"
#include "python/released_call.h"
#include "sim/decoders/link_format.h"
#include "sim/decoders/link_frames.h"

namespace py = pybind11;

namespace brimlow_python {

namespace {

// One record of brimlow.FRAME_DTYPE: frame, step, offset, the ten values.
struct FrameRecord {
  int64_t frame, step, offset;
  double values[sim::kFrameValues];
};
static_assert(sizeof(FrameRecord) == 3 * sizeof(int64_t) + sim::kFrameValues * sizeof(double));

// The frames' records, written once where numpy finds them: room for the
// most frames a capture of that size can hold is reserved (only the pages
// written are ever touched), and given back down to what was found.
class FrameRecords {
  static constexpr size_t kHugePage = 2u << 20;

 public:
  explicit FrameRecords(size_t capture_bytes) : room_(capture_bytes / sim::kFrameBytes + 1) {
    size_t bytes = (room_ * sizeof(FrameRecord) + kHugePage - 1) / kHugePage * kHugePage;
    records_ = static_cast<FrameRecord*>(std::aligned_alloc(kHugePage, bytes));
    if (!records_) throw std::bad_alloc();
    madvise(records_, bytes, MADV_HUGEPAGE);  // a large capture's records fault in 2 MB at a time
  }
  ~FrameRecords() { std::free(records_); }
  FrameRecords(const FrameRecords&) = delete;
  FrameRecords& operator=(const FrameRecords&) = delete;

  void add(const sim::CaptureFrame& f) {
    if (count_ == room_) grow();
    FrameRecord& r = records_[count_++];
    r = {f.number, f.step, f.offset, {}};
    std::memcpy(r.values, f.values, sizeof r.values);
  }
  // A uint8 array over the records, which from then on owns them.
  py::array release() {
    void* kept = std::realloc(records_, std::max<size_t>(count_, 1) * sizeof(FrameRecord));
    if (kept) records_ = static_cast<FrameRecord*>(kept);
    py::capsule owner(records_, [](void* p) { std::free(p); });
    records_ = nullptr;
    return py::array_t<uint8_t>(static_cast<py::ssize_t>(count_ * sizeof(FrameRecord)),
                                reinterpret_cast<uint8_t*>(owner.get_pointer()), owner);
  }

 private:
  void grow() {  // a stream read from a file may be longer than its size said
    void* more = std::realloc(records_, 2 * room_ * sizeof(FrameRecord));
    if (!more) throw std::bad_alloc();
    records_ = static_cast<FrameRecord*>(more);
    room_ *= 2;
  }
  size_t room_, count_ = 0;
  FrameRecord* records_;
};

// (frame records, summary, the errors that ended the run, whether Ctrl-C ended it)
template <class Decode>
py::tuple decode_with(Decode decode, size_t capture_bytes, bool interruptible) {
  FrameRecords frames(capture_bytes);
  sim::CaptureCallback keep = [&](const sim::CaptureFrame& f) { frames.add(f); };
  sim::CaptureSummary summary;
  {
    HostLock lock;
    summary = released_call(interruptible, [&] { return decode(keep); });
  }
  py::dict counts;
  counts["frames"] = summary.frames;
  counts["bytes_read"] = summary.bytes_read;
  counts["bytes_in_frames"] = summary.bytes_in_frames;
  counts["bytes_outside_frames"] = summary.bytes_outside_frames;
  counts["trailing_bytes"] = summary.trailing_bytes;
  counts["trailing_flushed"] = summary.trailing_flushed;
  return py::make_tuple(frames.release(), counts, run_errors(summary.outcome), summary.outcome.interrupted);
}

py::tuple decode_bytes(const py::object& capture, bool flush, bool interruptible) {
  BufferView view(capture, PyBUF_C_CONTIGUOUS);
  if (!view.ok()) throw py::error_already_set();
  std::span<const uint8_t> bytes(view.data(), view.bytes());
  return decode_with(
      [&](const sim::CaptureCallback& keep) { return sim::decode_capture(loaded_module(), bytes, keep, flush); },
      bytes.size(), interruptible);
}

// The file open in Python, read from its descriptor.
py::tuple decode_file(int fd, const std::string& name, bool flush, bool interruptible) {
  struct stat file {};
  size_t bytes = fstat(fd, &file) == 0 && S_ISREG(file.st_mode) ? static_cast<size_t>(file.st_size) : 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(fdopen(dup(fd), "rb"), std::fclose);
  if (!in) throw std::runtime_error("cannot read " + name + ": " + std::strerror(errno));
  return decode_with(
      [&](const sim::CaptureCallback& keep) { return sim::decode_capture(loaded_module(), in.get(), name, keep, flush); },
      bytes, interruptible);
}

}  // namespace

void bind_capture(py::module_& m) {
  m.def("_decode_capture", &decode_bytes, py::arg("capture"), py::arg("flush"), py::arg("interruptible"));
  m.def("_decode_capture_file", &decode_file, py::arg("fd"), py::arg("name"), py::arg("flush"),
        py::arg("interruptible"));
  m.attr("FRAME_VALUES") = sim::kFrameValues;
}

}  // namespace brimlow_python
