// GT.CNF as the program reads it: the DOS text-mode chunk reader, the LR= scan
// and the whole start-up step locate_gt_home, fed arbitrary file contents.
// The chunks joined again are the file as DOS text mode reads it: every CR
// dropped and nothing from the first 0x1A on.  The reader refills a 64 KiB
// block, so inputs longer than that are needed (scripts/fuzz raises -max_len).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "gt/gt_home.h"
#include "memory_console.h"
#include "platform/backend/end_process.h"
#include "platform/files/text_reader.h"
#include "platform/process/environment.h"
#include "scratch_dir.h"

namespace {

constexpr std::size_t chunk_chars = 78;

FUZZ_NO_COVERAGE std::string as_dos_text(const std::uint8_t* data, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size && data[i] != 0x1A; ++i) {
    if (data[i] != '\r') {
      text += static_cast<char>(data[i]);
    }
  }
  return text;
}

// The GT home, which drive G: maps to.
const std::string& gt_dir() {
  static const bool mapped = [] {
    zam::platform::set_env("ZAM_DRIVE_G", zam::fuzz::scratch_dir());
    return true;
  }();
  static_cast<void>(mapped);
  return zam::fuzz::scratch_dir();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1024 * 1024) {
    return 0;
  }
  const std::string path = gt_dir() + "/GT.CNF";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FUZZ_CHECK(out.good(), "writing the fixture");
  }

  // The chunk reader: fgets-sized pieces of DOS text.
  zam::platform::TextReader reader;
  FUZZ_CHECK(reader.open(path), "opening the fixture");
  std::vector<std::string> chunks;
  std::size_t total = 0;
  while (auto chunk = reader.next_chunk(chunk_chars)) {
    FUZZ_CHECK(!chunk->empty(), "a chunk holds at least one character");
    FUZZ_CHECK(chunk->size() <= chunk_chars, "a chunk holds at most 78 characters");
    for (std::size_t i = 0; i < chunk->size(); ++i) {
      char ch = (*chunk)[i];
      FUZZ_CHECK(ch != '\r', "carriage returns are dropped");
      FUZZ_CHECK(ch != '\x1A', "an end-of-file mark ends the text");
      FUZZ_CHECK(ch != '\n' || i + 1 == chunk->size(), "a line feed ends its chunk");
    }
    total += chunk->size();
    FUZZ_CHECK(total <= size, "the reader gives no more text than the file holds");
    chunks.push_back(*chunk);
  }
  std::string joined;
  for (const std::string& chunk : chunks) {
    joined += chunk;
  }
  FUZZ_CHECK(joined == as_dos_text(data, size),
             "the chunks are the file with its CRs dropped, up to the first 0x1A");

  std::optional<std::string> lan = zam::gt::lan_path_from_chunks(chunks);
  if (lan) {
    FUZZ_CHECK(!lan->empty() && lan->back() == '\\', "a LAN path ends with a backslash");
    FUZZ_CHECK(lan->front() != '\\', "a LAN path never begins with a backslash");
    FUZZ_CHECK(lan->size() <= 76, "a LAN path holds at most 76 characters");
    for (char ch : *lan) {
      FUZZ_CHECK(!(ch >= 'a' && ch <= 'z'), "a LAN path is upper-cased");
      FUZZ_CHECK(ch != '\n' && ch != '\r', "a LAN path holds no line end");
    }
  }

  // The start-up step itself, through the drive mapping.
  zam::test::use_memory_backend();
  zam::platform::set_env("GTPATH", std::string("g:"));
  try {
    zam::gt::locate_gt_home();
  } catch (const zam::test::ProcessEnded&) {
    FUZZ_CHECK(false, "a readable GT.CNF never ends the program");
  }
  const zam::gt::GtPaths& paths = zam::gt::gt_paths();
  FUZZ_CHECK(paths.gt_home == "G:\\", "gt_home is GTPATH upper-cased with a backslash");
  FUZZ_CHECK(paths.lan_path == lan, "locate_gt_home reads the same LAN path");
  return 0;
}
