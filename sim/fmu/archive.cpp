/*
 * Writes a zip file through libzip from entries given as text or as the path of a source file.
 * Adding an entry only registers it; the data is read and written at close, so source files must
 * stay in place until then. An archive destroyed without a successful close is discarded, which
 * leaves a file already at the path as it was.
 */
#include "sim/fmu/archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sim/write_failure.h"

namespace fmu {

namespace {

std::string zip_error_text(zip_t* z) { return z ? zip_strerror(z) : "unknown error"; }

class Archive {
 public:
  // Starts a new archive at `path`, replacing any file there at close.
  explicit Archive(const std::string& path);
  ~Archive();
  // A copy would close or discard the same handle twice.
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  void add_file(const std::string& name, const std::string& source, bool executable);
  void add_text(const std::string& name, const std::string& text);
  // Writes the archive; throws ArchiveError naming the file when it cannot.
  void close();

 private:
  void added(long long index, const std::string& name, bool executable);
  std::string path_;
  zip_t* zip_ = nullptr;
};

Archive::Archive(const std::string& path) : path_(path) {
  int error = 0;
  zip_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip_) {
    // A failed open gives no handle to ask, so the text is made from the error code and copied
    // before zip_error_fini releases it.
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    throw ArchiveError("cannot create " + path + ": " + text);
  }
}

Archive::~Archive() {
  if (zip_) zip_discard(zip_);
}

void Archive::added(long long index, const std::string& name, bool executable) {
  if (index < 0) throw ArchiveError("cannot add " + name + " to " + path_ + ": " + zip_error_text(zip_));
  // The fastest deflate: the binaries are large, and an export should not keep its user waiting.
  zip_set_file_compression(zip_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
  mode_t mode = S_IFREG | (executable ? 0755 : 0644);
  // Unix permissions go in the upper 16 bits: an executable's mode 0100755 is 0x81ED, stored as
  // 0x81ED0000.
  zip_file_set_external_attributes(zip_, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                   static_cast<zip_uint32_t>(mode) << 16);
}

void Archive::add_file(const std::string& name, const std::string& source, bool executable) {
  zip_source_t* s = zip_source_file(zip_, source.c_str(), 0, -1);
  if (!s) throw ArchiveError("cannot read " + source + " for " + path_ + ": " + zip_error_text(zip_));
  zip_int64_t index = zip_file_add(zip_, name.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
  // libzip takes over the source only when the add succeeds; added() then throws for the negative
  // index.
  if (index < 0) zip_source_free(s);
  added(index, name, executable);
}

void Archive::add_text(const std::string& name, const std::string& text) {
  // Allocated with malloc because the source releases it with free. At least one byte is asked
  // for, so that null means no memory even for an empty text.
  void* copy = std::malloc(text.size() ? text.size() : 1);
  if (!copy) throw ArchiveError("no memory for " + name + " in " + path_);
  std::memcpy(copy, text.data(), text.size());
  zip_source_t* s = zip_source_buffer(zip_, copy, text.size(), 1);
  if (!s) {
    std::free(copy);
    throw ArchiveError("cannot add " + name + " to " + path_ + ": " + zip_error_text(zip_));
  }
  zip_int64_t index = zip_file_add(zip_, name.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
  // Frees the copy as well, which the source owns by now.
  if (index < 0) zip_source_free(s);
  added(index, name, false);
}

void Archive::close() {
  // A write the host fails takes the road of a full disk: nothing has replaced the old file yet.
  if (sim::write_fails()) throw ArchiveError("cannot write " + path_ + ": " + std::strerror(errno));
  if (zip_close(zip_) != 0) {
    // A failed close leaves the handle open, so zip_ stays set for the destructor to discard.
    std::string text = zip_error_text(zip_);
    throw ArchiveError("cannot write " + path_ + ": " + text);
  }
  // The successful close has freed the handle, so the destructor must not touch it.
  zip_ = nullptr;
}

}  // namespace

void write_archive(const std::string& path, const std::vector<ArchiveEntry>& entries) {
  Archive archive(path);
  for (const ArchiveEntry& e : entries) {
    // An empty source marks a text entry, for which the executable setting is not used.
    if (e.source.empty()) archive.add_text(e.name, e.text);
    else archive.add_file(e.name, e.source, e.executable);
  }
  archive.close();
}

}  // namespace fmu
