/*
 * Opens inputs in one place, open_input, which check_input and read_whole_input both go through,
 * so they refuse the same kinds of file. The kind is read from the open descriptor, not from the
 * path, so it belongs to the very file that is read.
 */
#include "sim/input_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace sim {

namespace {

FileIdentity identity_from(const struct stat& st) {
  return {true, S_ISREG(st.st_mode), st.st_dev, st.st_ino};
}

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
  throw InputError("cannot read " + input_name(path) + ": " + why);
}

// A directory or a block device holds no stream of records.
void check_kind(const std::string& path, int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) refuse(path, std::strerror(errno));
  if (S_ISDIR(st.st_mode)) refuse(path, "it is a directory");
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode) && !S_ISCHR(st.st_mode))
    refuse(path, "it is neither a file nor a pipe");
}

// Standard input belongs to the process, so it stays open for later readers.
struct FileClose {
  void operator()(std::FILE* f) const {
    if (f != stdin) std::fclose(f);
  }
};

}  // namespace

FileIdentity identity_of(int fd) {
  struct stat st;
  // A failed fstat gives exists = false, which same_file never matches, not even with itself.
  return fstat(fd, &st) == 0 ? identity_from(st) : FileIdentity{};
}

FileIdentity identity_of(const std::string& path) {
  if (path == "-") return identity_of(STDIN_FILENO);
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? identity_from(st) : FileIdentity{};
}

std::string input_name(const std::string& path) { return path == "-" ? "standard input" : path; }

std::FILE* open_input(const std::string& path) {
  std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (!f) refuse(path, std::strerror(errno));
  try {
    // On Linux fopen opens a directory for reading without an error, so the kind needs its own
    // check.
    check_kind(path, fileno(f));
  } catch (...) {
    FileClose()(f);
    throw;
  }
  return f;
}

FileIdentity check_input(const std::string& path) {
  std::unique_ptr<std::FILE, FileClose> f(open_input(path));
  return identity_of(fileno(f.get()));
}

std::vector<unsigned char> read_whole_input(const std::string& path, size_t limit) {
  std::unique_ptr<std::FILE, FileClose> f(open_input(path));
  std::vector<unsigned char> bytes;
  unsigned char block[1 << 16];
  while (size_t n = std::fread(block, 1, sizeof block, f.get())) {
    // The size is counted while reading, since a pipe has none to ask for. Exactly `limit` bytes
    // pass; one more is refused before it is stored.
    if (bytes.size() + n > limit)
      refuse(path, "it holds more than " + std::to_string(limit) + " bytes, more than such a file ever does");
    bytes.insert(bytes.end(), block, block + n);
  }
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  if (std::ferror(f.get())) refuse(path, std::strerror(errno));
  return bytes;
}

}  // namespace sim
