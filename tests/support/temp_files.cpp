// TempDir and the whole-file helpers of child_process.h, with the standard
// library only, so that the Windows build's tests have them too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "child_process.h"

namespace zam::test {

namespace {

// Tries at a free name before giving up.
constexpr int max_temp_tries = 100;

}  // namespace

TempDir::TempDir() {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) {
    ADD_FAILURE() << "no temporary directory: " << ec.message();
    return;
  }
  std::random_device random;
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < max_temp_tries; ++attempt) {
    std::string name = "zamtest.";
    for (int i = 0; i < 6; ++i) {
      // The size of letters includes its closing NUL, so one is taken off to draw from the 36 real
      // characters.
      name += letters[random() % (sizeof letters - 1)];
    }
    const std::filesystem::path dir = base / name;
    // False without an error when the directory already exists, so a name in use leads to another
    // try and the directory kept is one made here.
    if (std::filesystem::create_directory(dir, ec)) {
      std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, ec);
      path_ = dir.string();
      return;
    }
  }
  ADD_FAILURE() << "cannot make a directory in " << base.string() << ": " << ec.message();
}

TempDir::~TempDir() {
  // Empty when the constructor failed, and then there is nothing to remove. The calls below take
  // an error code so that the destructor does not throw.
  if (!path_.empty()) {
    std::error_code ec;
    // Directories (and, on Windows, files) made read-only by a test must be
    // writable to be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      // Done before the iterator steps on, since it must be able to open a directory to go down
      // into it.
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
    // The walk above visits only what lies inside, not the directory itself.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    // The test goes on with an empty string, the same as for an empty file; only the recorded
    // failure tells them apart.
    return {};
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Also catches a failed open, because the stream then stays in its failed state through the
  // write.
  if (!out) {
    ADD_FAILURE() << "cannot write " << path;
  }
}

void make_dirs(const std::string& path) {
  std::error_code ec;
  // Makes missing parents too, and a directory that is already there is no error.
  std::filesystem::create_directories(path, ec);
  if (ec) {
    ADD_FAILURE() << "mkdir " << path << ": " << ec.message();
  }
}

void copy_file(const std::string& from, const std::string& to) {
  std::error_code ec;
  // Without the overwrite option, a file already at the destination would be an error.
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    ADD_FAILURE() << "copy " << from << " to " << to << ": " << ec.message();
  }
}

}  // namespace zam::test
