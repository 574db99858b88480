// The files a run reads: opened only when they hold a stream of bytes (a
// regular file, a pipe or socket, a terminal or another character device),
// never a directory; and small files read whole. "-" is standard input.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

// An input that cannot be opened or read: "cannot read FILE: reason".
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where a file lives, to tell whether two names name one file.
struct FileIdentity {
  bool exists = false;
  bool regular = false;
  dev_t device = 0;
  ino_t inode = 0;
  bool same_file(const FileIdentity& other) const {
    return exists && other.exists && device == other.device && inode == other.inode;
  }
};
FileIdentity identity_of(int fd);
FileIdentity identity_of(const std::string& path);  // after symbolic links; "-" is standard input

// "standard input" for "-", else the name as given.
std::string input_name(const std::string& path);

// Opens an input for reading; throws InputError.
std::FILE* open_input(const std::string& path);
// Whether it opens (throws InputError otherwise), and where it is.
FileIdentity check_input(const std::string& path);

// The whole of an input, refused when it holds more than `limit` bytes.
std::vector<unsigned char> read_whole_input(const std::string& path, size_t limit);

}  // namespace sim
