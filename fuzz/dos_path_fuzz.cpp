// DOS path analysis (the editor's full-path test) and the DOS-to-host mapping,
// on a fixed tree made once per process.  The mapping must never leave the
// directory its drive is mapped to, and the same path must always map alike,
// whatever the case of the drive letter.  A file of the tree named in any
// letter case, with either separator, maps to that very file.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/files/dos_path.h"
#include "platform/process/environment.h"

namespace {

namespace fs = std::filesystem;
using zam::platform::analyse_dos_path;
using zam::platform::HostPath;
using zam::platform::is_full_dos_path;
using zam::platform::map_dos_path;

struct Tree {
  std::string root;     // ZAM_DRIVE_C
  std::string sub;      // ZAM_DRIVE_D, a directory inside root
  std::string outside;  // a sibling of root that the mapping must never reach
};

void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

void remove_tree(const std::string& base) {
  std::error_code ec;
  fs::remove_all(base, ec);
}

std::string made_base;

const Tree& tree() {
  static const Tree made = [] {
    char templ[] = "/tmp/zamfuzz-path.XXXXXX";
    const char* base = mkdtemp(templ);
    FUZZ_CHECK(base != nullptr, "mkdtemp");
    made_base = base;
    Tree t;
    t.root = std::string(base) + "/root";
    t.sub = t.root + "/BBS";
    t.outside = std::string(base) + "/outside";
    touch(t.root + "/GT/GT.CNF");
    touch(t.root + "/GT/USER.CTL");
    touch(t.root + "/Gt2/user.ctl");
    // Two names that differ only in case: a case-blind lookup must refuse.
    fs::create_directories(t.root + "/dup");
    fs::create_directories(t.root + "/DUP");
    touch(t.root + "/BBS/NEWS/NEW.TXT");
    touch(t.root + "/BBS/news.ans");
    touch(t.root + "/Mixed Case/file.Txt");
    fs::create_directories(t.root + "/a/b/c");
    touch(t.outside + "/SECRET");
    zam::platform::set_env("ZAM_DRIVE_C", t.root);
    zam::platform::set_env("ZAM_DRIVE_D", t.sub);
    zam::platform::set_env("ZAM_DRIVE_E", std::nullopt);
    std::atexit([] { remove_tree(made_base); });
    return t;
  }();
  return made;
}

// The files of the tree that a case-blind lookup finds unambiguously, below
// the root.
constexpr std::string_view existing_files[] = {
    "GT/GT.CNF",        "GT/USER.CTL",  "Gt2/user.ctl",
    "BBS/NEWS/NEW.TXT", "BBS/news.ans", "Mixed Case/file.Txt",
};

// The file's name with letters in the case the bits ask for, and each '/' a
// backslash or a slash.
FUZZ_NO_COVERAGE std::string respelled(std::string_view name, std::string_view bits) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto bit = i < bits.size() ? static_cast<unsigned char>(bits[i]) : 0u;
    char c = name[i];
    if (c == '/') {
      c = (bit & 1) != 0 ? '\\' : '/';
    } else if (c >= 'a' && c <= 'z' && (bit & 1) != 0) {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z' && (bit & 1) != 0) {
      c = static_cast<char>(c - 'A' + 'a');
    }
    out += c;
  }
  return out;
}

bool same(const HostPath& a, const HostPath& b) {
  return a.ok == b.ok && a.path == b.path && a.error == b.error;
}

// The host path lies at or below root, with no "." or ".." left in it.
bool stays_below(const std::string& path, const std::string& root) {
  if (path != root && path.rfind(root + "/", 0) != 0) {
    return false;
  }
  std::string_view rest(path);
  rest.remove_prefix(root.size());
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == std::string_view::npos) {
      end = rest.size();
    }
    std::string_view part = rest.substr(start, end - start);
    if (part == ".." || part == ".") {
      return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Tree& t = tree();
  if (size == 0 || size > 2048) {
    return 0;
  }
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  // Analysis: pure, deterministic, and the full-path test agrees with it.
  auto parts = analyse_dos_path(text);
  auto again = analyse_dos_path(text);
  FUZZ_CHECK(parts.drive == again.drive && parts.directory == again.directory &&
                 parts.file_name == again.file_name && parts.extension == again.extension,
             "analysis is deterministic");
  bool full = is_full_dos_path(text, false);
  bool full_ext = is_full_dos_path(text, true);
  FUZZ_CHECK(full == (parts.drive && parts.directory && parts.file_name),
             "full-path test matches the analysis");
  FUZZ_CHECK(full_ext == (full && parts.extension), "the extension test only adds a condition");

  // Mapping: the first byte picks the drive, the rest is the path on it.
  static const char drives[] = {'C', 'c', 'D', 'd', 'E'};
  char drive = drives[data[0] % sizeof drives];
  std::string dos = std::string(1, drive) + ":" + std::string(text);
  HostPath mapped = map_dos_path(dos);
  HostPath remapped = map_dos_path(dos);
  FUZZ_CHECK(same(mapped, remapped), "mapping is deterministic");
  if (drive != 'E') {
    std::string other_case = dos;
    other_case[0] = static_cast<char>(drive ^ 0x20);
    FUZZ_CHECK(same(mapped, map_dos_path(other_case)), "a drive letter maps alike in either case");
  }

  // An existing file, in whatever case and with whatever separators.
  const std::string_view real = existing_files[data[0] / 8 % std::size(existing_files)];
  const std::string spelled = "C:\\" + respelled(real, text);
  const HostPath found = map_dos_path(spelled);
  FUZZ_CHECK(found.ok && found.path == t.root + "/" + std::string(real),
             "an existing file named in any case maps to that file");
  if (drive == 'E') {
    FUZZ_CHECK(!mapped.ok, "an unmapped drive is refused");
    FUZZ_CHECK(!mapped.error.empty(), "a refusal says why");
  } else if (mapped.ok) {
    const std::string& root = (drive == 'C' || drive == 'c') ? t.root : t.sub;
    FUZZ_CHECK(stays_below(mapped.path, root), "mapping stays below the drive's directory");
  } else {
    FUZZ_CHECK(!mapped.error.empty(), "a refusal says why");
  }
  return 0;
}
