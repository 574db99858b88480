/*
 * Writes a file through a temporary one that a rename puts in the target's place, or directly when
 * the target cannot be replaced. The constructor resolves the name and picks the way; an empty
 * temporary_ marks the direct one from then on. Data goes through write() or stream(), then
 * commit() closes and renames. Without a commit the destructor removes the temporary file.
 */
#include "sim/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "sim/write_failure.h"

namespace sim {

namespace {

// What a new file's permissions are: everyone's read and write, less the
// process's mask.
unsigned new_file_mode() {
  // The mask can only be read by setting it, so the second call puts it back. A mask of 022 gives
  // 0644.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The file a name reaches through symbolic links, or "" when that is no
// file in a folder (a link of /proc to an open file, or to a pipe).
std::string file_in_folder(const std::string& name, const struct stat* named) {
  std::error_code ec;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(name, ec);
  if (!named) return ec || resolved.empty() ? name : resolved.string();  // a new file
  struct stat st;
  // Device and inode together identify a file, so this checks that the resolved path still reaches
  // the one the name opened.
  bool same = !ec && ::stat(resolved.c_str(), &st) == 0 && st.st_dev == named->st_dev && st.st_ino == named->st_ino;
  return same ? resolved.string() : "";
}

}  // namespace

OutputFile::OutputFile(std::string path) : name_(std::move(path)) {
  struct stat st;
  bool exists = ::stat(name_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) throw OutputError("cannot write " + name_ + ": it is a directory");
  target_ = file_in_folder(name_, exists ? &st : nullptr);
  if (exists && (!S_ISREG(st.st_mode) || target_.empty())) {  // written in place
    target_ = name_;
    file_ = write_fails() ? nullptr : std::fopen(name_.c_str(), "wb");
    if (!file_) fail_write();
    buffer();
    return;
  }
  // A replaced file keeps its permission bits, as the rename would otherwise bring in the
  // temporary file's.
  open_temporary(exists ? st.st_mode & 07777 : new_file_mode());
  buffer();
}

void buffer_standard_output() {
  static char buffer[kOutputBlockBytes];
  static bool buffered = false;
  if (!buffered) std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  buffered = true;
}

// setvbuf must come before any other operation on the stream, and the buffer must outlive it: the
// destructor's body closes the file before buffer_ is freed.
void OutputFile::buffer() {
  buffer_ = std::make_unique_for_overwrite<char[]>(kOutputBlockBytes);
  std::setvbuf(file_, buffer_.get(), _IOFBF, kOutputBlockBytes);
}

void OutputFile::open_temporary(unsigned mode) {
  std::filesystem::path target(target_);
  // The same folder keeps both names on one file system, which rename requires.
  std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = write_fails() ? -1 : mkstemp(pattern.data());
  if (fd < 0)
    throw OutputError("cannot write " + name_ + ": no file can be created in " + folder.string() + ": " +
                      std::strerror(errno));
  temporary_ = pattern;
  // mkstemp creates the file for its owner only.
  fchmod(fd, mode);
  file_ = fdopen(fd, "wb");
  if (!file_) {
    ::close(fd);
    fail_write();
  }
}

OutputFile::~OutputFile() {
  if (file_) std::fclose(file_);
  if (!temporary_.empty()) std::remove(temporary_.c_str());
}

void OutputFile::fail_write() const {
  std::string text = "cannot write " + name_ + ": " + std::strerror(errno);
  if (errno == EPIPE) throw OutputClosed(text);
  throw OutputError(text);
}

// Must not be called after close(), which leaves file_ null.
void OutputFile::write(const void* data, size_t bytes) {
  if (write_fails() || std::fwrite(data, 1, bytes, file_) != bytes) fail_write();
}

void OutputFile::close() {
  if (!file_) return;
  // Given up first, so that no failure below leads the destructor to close it again.
  std::FILE* f = std::exchange(file_, nullptr);
  int error = 0;
  // Only the temporary file is synced; a pipe or terminal does not support fsync. The error is
  // saved because fclose may change errno.
  if (write_fails() || std::fflush(f) != 0 || (!temporary_.empty() && (write_fails() || fsync(fileno(f)) != 0)))
    error = errno;
  if ((std::fclose(f) != 0 || write_fails()) && !error) error = errno;
  if (error) {
    errno = error;
    fail_write();
  }
}

// Closing comes first: if a flush or sync fails, it throws before the rename and the old target
// stays.
void OutputFile::commit() {
  close();
  if (temporary_.empty()) return;
  if (write_fails() || std::rename(temporary_.c_str(), target_.c_str()) != 0) fail_write();
  temporary_.clear();
}

}  // namespace sim
