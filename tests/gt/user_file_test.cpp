// GT's user file: record fields in both layouts, the block reader, and
// opening the file from gt_home or the LAN directory.
#include "gt/user_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "gt/gt_home.h"
#include "memory_console.h"
#include "platform/process/environment.h"

namespace zam::gt {
namespace {

using enum UserFileLayout;

using Bytes = std::vector<std::uint8_t>;

// Copies only the characters of text and adds no NUL, so a caller that wants a terminated field
// appends '\0' itself. The record does not grow: offset plus the text's length must stay within
// it.
void put_text(Bytes& record, std::size_t offset, const std::string& text) {
  std::memcpy(record.data() + offset, text.data(), text.size());
}

// Stores the low byte first, so 0xFFFE in 2 bytes becomes FE FF. The value has 32 bits, so bytes
// may be at most 4; a shift by 32 or more would be undefined.
void put_le(Bytes& record, std::size_t offset, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    record[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

// The positions that differ between the layouts. The bytes at 0, 1 and 32 (skip_flag_a, the name
// and the date) lie at the same place in both, so the tests write those offsets as plain numbers.
struct Offsets {
  UserFileLayout layout;
  std::size_t size, call_count, skip_flag_b, calling_from, zero_skip_byte, access_level;
};
// The initialisers are positional and must follow the member order of Offsets, because a swapped
// pair of numbers would still compile.
const Offsets layouts[] = {
    {layout1, 176, 66, 68, 71, 113, 134},
    {layout2, 512, 215, 70, 104, 156, 177},
};

TEST(DecodeUserRecord, ReadsEachFieldAtItsOffset) {
  for (const Offsets& at : layouts) {
    SCOPED_TRACE(static_cast<int>(at.layout));
    // A filler other than zero makes mistakes visible: a field read from a wrong offset gives 0xEE
    // bytes, and a text that misses its NUL runs on into them.
    Bytes record(at.size, 0xEE);
    record[0] = 1;
    put_text(record, 1, std::string("joe  Smith\x1B[2J") + '\0');
    put_text(record, 32, std::string("12-31-99") + '\0');
    // 0xFFFE read as a signed 16-bit number is -2, which shows that the count keeps its sign.
    put_le(record, at.call_count, 0xFFFE, 2);
    record[at.skip_flag_b] = 7;
    put_text(record, at.calling_from, std::string("  \xe1rhus, dk ") + '\0');
    record[at.zero_skip_byte] = 0;
    // Stored as E1 00 00 80. Layout 1 takes only the first byte, E1, and extends its sign to
    // 0xFFFFFFE1; layout 2 takes all four bytes.
    put_le(record, at.access_level, 0x8000'00E1u, 4);
    const UserRecord r = decode_user_record(record.data(), at.layout);
    EXPECT_EQ(r.skip_flag_a, 1);
    // Texts as stored: case, blanks, control bytes and CP437 bytes kept.
    EXPECT_EQ(r.user_name, "joe  Smith\x1B[2J");
    EXPECT_EQ(r.first_call_date, "12-31-99");
    EXPECT_EQ(r.call_count, -2);
    EXPECT_EQ(r.skip_flag_b, 7);
    EXPECT_EQ(r.calling_from, "  \xe1rhus, dk ");
    EXPECT_EQ(r.zero_skip_byte, 0);
    // Layout 1 holds a character compared as a signed byte; layout 2 a
    // 32-bit number.
    EXPECT_EQ(r.access_level, at.layout == layout1 ? 0xFFFF'FFE1u : 0x8000'00E1u);
  }
}

TEST(DecodeUserRecord, TextsWithoutNulAreCutAtTheirSpan) {
  for (const Offsets& at : layouts) {
    SCOPED_TRACE(static_cast<int>(at.layout));
    Bytes record(at.size, 'A');
    // 13 characters go into a span of 8, so the result must be "19991231", with the remaining
    // "99999" left in the bytes after the field.
    put_text(record, 32, "1999123199999");
    put_text(record, at.calling_from, std::string(40, 'C'));
    const UserRecord r = decode_user_record(record.data(), at.layout);
    EXPECT_EQ(r.user_name, std::string(30, 'A'));
    EXPECT_EQ(r.first_call_date, "19991231");
    EXPECT_EQ(r.calling_from, std::string(30, 'C'));
  }
}

TEST(DecodeUserRecord, IntoAReusedRecordReplacesEveryField) {
  for (const Offsets& at : layouts) {
    SCOPED_TRACE(static_cast<int>(at.layout));
    // The first record fills each text to its whole span and sets the flags, so anything the
    // second decode fails to overwrite shows up as a stray 'L' or a value other than zero.
    Bytes long_texts(at.size, 'L');
    long_texts[0] = 1;
    long_texts[at.skip_flag_b] = 1;
    long_texts[at.zero_skip_byte] = 9;
    Bytes short_texts(at.size, 0);
    put_text(short_texts, 1, std::string("Al") + '\0');
    put_text(short_texts, 32, std::string("1-2-03") + '\0');
    put_text(short_texts, at.calling_from, std::string("Oslo") + '\0');
    put_le(short_texts, at.call_count, 5, 2);
    // 'B' is below 0x80, so the signed byte of layout 1 and the 32-bit number of layout 2 give the
    // same value and one expectation serves both.
    put_le(short_texts, at.access_level, 'B', 4);
    UserRecord reused;
    decode_user_record(long_texts.data(), at.layout, reused);
    EXPECT_EQ(reused.user_name, std::string(30, 'L'));
    decode_user_record(short_texts.data(), at.layout, reused);
    EXPECT_EQ(reused.user_name, "Al");
    EXPECT_EQ(reused.first_call_date, "1-2-03");
    EXPECT_EQ(reused.calling_from, "Oslo");
    EXPECT_EQ(reused.call_count, 5);
    EXPECT_EQ(reused.skip_flag_a, 0);
    EXPECT_EQ(reused.skip_flag_b, 0);
    EXPECT_EQ(reused.zero_skip_byte, 0);
    EXPECT_EQ(reused.access_level, 'B');
  }
}

// The field is found a word at a time: its text must end at the first NUL
// wherever that lies, whatever bytes surround it (0x01 next to a NUL, 0x80
// and 0xFF are the bytes that word tricks get wrong), and at the span's end
// when it has none.
template <std::size_t N>
void check_field_ends_at_first_nul() {
  const std::uint8_t fillers[] = {'a', 0x01, 0x80, 0xFF, 0x7F};
  // nul == N stands for a span without a NUL. No filler is zero, so in the other rounds the byte
  // at nul is the first NUL.
  for (std::size_t nul = 0; nul <= N; ++nul) {
    for (const std::uint8_t filler : fillers) {
      // What follows the NUL must not matter: a 0x01 directly after it, more NULs, or the filler
      // again.
      for (const std::uint8_t after : {std::uint8_t{0x01}, std::uint8_t{0x00}, filler}) {
        // The span is followed by more bytes, as in a record.
        Bytes stored(N + 16, filler);
        if (nul < N) {
          stored[nul] = 0;
          for (std::size_t i = nul + 1; i < N; ++i) {
            stored[i] = after;
          }
        }
        FieldText<N> field;
        // Leaves an older text in the field, so that assign_stored has to replace both the
        // characters and the length.
        field = "something before";
        field.assign_stored(stored.data());
        const std::string want(stored.begin(), stored.begin() + static_cast<long>(nul));
        ASSERT_EQ(field.view(), want) << "N " << N << ", NUL at " << nul << ", filler "
                                      << int{filler} << ", after " << int{after};
      }
    }
  }
}

TEST(FieldText, EndsAtTheFirstNulOrAtTheSpansEnd) {
  // The sizes 8 and 16 are multiples of eight, while 30 and 13 leave 6 and 5 bytes over, so the
  // tail of a span is tested as well as its full words.
  check_field_ends_at_first_nul<8>();
  check_field_ends_at_first_nul<30>();
  check_field_ends_at_first_nul<16>();
  check_field_ends_at_first_nul<13>();
}

// plain_size: up to the first byte below 14 (13 is, 14 is not), wherever it
// lies among bytes the word tricks get wrong, and never past the text, also
// where stale bytes of a longer text follow an assigned one.
TEST(FieldText, PlainSizeEndsAtTheFirstByteBelow14) {
  // 0x0E is 14, the smallest byte that still counts as plain. Together with 0x0D below, it tests
  // both sides of the limit.
  const std::uint8_t fillers[] = {'a', 0x0E, 0x80, 0xFF};
  for (const std::uint8_t filler : fillers) {
    for (std::size_t low = 0; low <= 30; ++low) {
      for (const std::uint8_t low_byte :
           {std::uint8_t{0x0D}, std::uint8_t{0x01}, std::uint8_t{0}}) {
        Bytes stored(46, filler);
        // A low byte directly behind the 30-byte span. When low is 30 the text itself has no low
        // byte, and the answer must be 30 without help from this one.
        stored[30] = 0;
        if (low < 30) {
          stored[low] = low_byte;
        }
        FieldText<30> field;
        field.assign_stored(stored.data());
        // Only a NUL ends the stored text. With 0x0D at position 5, plain_size is 5 but size stays
        // 30; with a NUL there, both are 5.
        const std::size_t size = low_byte == 0 && low < 30 ? low : 30;
        ASSERT_EQ(field.plain_size(), low < 30 ? low : 30)
            << "byte " << int{low_byte} << " at " << low << ", filler " << int{filler};
        ASSERT_EQ(field.size(), size);
      }
    }
  }
  FieldText<30> field;
  // The 30 x's may remain behind the shorter "abc". They are all plain bytes, so a scan that
  // ignored the length would go past 3.
  field = std::string(30, 'x');
  field = "abc";
  EXPECT_EQ(field.plain_size(), 3u);
  field = std::string_view("ab\ncd", 5);
  EXPECT_EQ(field.plain_size(), 2u);
}

TEST(FieldText, AssignedTextIsCutAtTheSpan) {
  FieldText<8> field;
  field = "0123456789";
  EXPECT_EQ(field, "01234567");
  // Unlike assign_stored, plain assignment takes the length from the view, so a NUL inside the
  // text is kept and counted.
  field = std::string_view("a\0b", 3);
  EXPECT_EQ(field.size(), 3u);
  field = "";
  EXPECT_TRUE(field.empty());
}

// A user file in memory: record k (k = 0 the unexamined first one) holds its
// number in the name, so order and repetition show.
Bytes user_file_bytes(UserFileLayout layout, int records, int extra_bytes) {
  const std::size_t size = static_cast<std::size_t>(record_size_for(layout));
  // The zero fill supplies the NUL after each name. The name starts at offset 1 of its record,
  // behind the flag byte.
  Bytes file(size * static_cast<std::size_t>(records) + static_cast<std::size_t>(extra_bytes), 0);
  for (int k = 0; k < records; ++k) {
    put_text(file, size * static_cast<std::size_t>(k) + 1, "U" + std::to_string(k));
  }
  for (int i = 0; i < extra_bytes; ++i) {
    file[size * static_cast<std::size_t>(records) + static_cast<std::size_t>(i)] = 'P';
  }
  return file;
}

// Serves a byte vector through the reader's callback. It holds only a pointer, so the vector must
// outlive it, and it logs each requested size for the tests to check.
struct MemorySource {
  const Bytes* bytes = nullptr;
  std::size_t pos = 0;
  long fail_at_read = -1;  // the read (0-based) that returns -1
  std::vector<long> requests;

  static long read(void* context, void* buffer, long size) {
    auto* self = static_cast<MemorySource*>(context);
    self->requests.push_back(size);
    // The request is already logged, so size() - 1 is the index of this read. The default of -1
    // matches no index, and a failed read leaves pos where it was.
    if (static_cast<long>(self->requests.size()) - 1 == self->fail_at_read) {
      return -1;
    }
    // The last read may be shorter than asked, and once pos reaches the end each further read
    // returns 0.
    const std::size_t n = std::min(static_cast<std::size_t>(size), self->bytes->size() - self->pos);
    if (n > 0) {  // an empty vector's data() may be null
      std::memcpy(buffer, self->bytes->data() + self->pos, n);
    }
    self->pos += n;
    return static_cast<long>(n);
  }
};

// Copies each name into a string of its own, because the one record is reused for each call. The
// additional call after the loop must fail too.
std::vector<std::string> read_names(UserFileReader& reader) {
  std::vector<std::string> names;
  UserRecord record;
  while (reader.next(record)) {
    names.emplace_back(record.user_name.view());
  }
  EXPECT_FALSE(reader.next(record)) << "the end stays the end";
  return names;
}

// records includes the unexamined first one, so a case lists records - 1 names, or none when
// records is 0.
struct ReaderCase {
  const char* what;
  UserFileLayout layout;
  int records;
  int extra_bytes;
};

TEST(UserFileReader, YieldsRecordsTwoToNInOrder) {
  // Derived from the block size, so that the boundary cases stay on the boundary if that size
  // changes.
  const int per_block_1 = static_cast<int>(block_size_for(layout1) / 176);
  const int per_block_2 = static_cast<int>(block_size_for(layout2) / 512);
  const ReaderCase cases[] = {
      // Nothing to list.
      {"empty", layout1, 0, 0},
      {"part of the first record", layout2, 0, 300},
      {"only the first record", layout1, 1, 0},
      {"first record and a part", layout2, 1, 511},
      // A trailing partial record is ignored.
      {"a few", layout1, 4, 0},
      {"a few and a part", layout1, 4, 175},
      {"a few, layout 2", layout2, 4, 1},
      // Around the block boundaries.
      {"one block", layout1, per_block_1, 0},
      {"one block and a record", layout1, per_block_1 + 1, 0},
      {"one block and a part", layout1, per_block_1, 17},
      {"two blocks and a part, layout 2", layout2, 2 * per_block_2, 100},
      {"many blocks", layout1, 5 * per_block_1 + 3, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = user_file_bytes(c.layout, c.records, c.extra_bytes);
    MemorySource source;
    source.bytes = &file;
    UserFileReader reader(c.layout, MemorySource::read, &source);
    std::vector<std::string> expected;
    // Starts at 1 because record 0 is never handed out; with 0 or 1 records the list stays empty.
    for (int k = 1; k < c.records; ++k) {
      expected.push_back("U" + std::to_string(k));
    }
    EXPECT_EQ(read_names(reader), expected);
    // Every read asks for a whole number of records, about 64 KiB, so that no
    // record is ever split across two reads.
    const long record = record_size_for(c.layout);
    for (long request : source.requests) {
      EXPECT_EQ(request % record, 0);
      EXPECT_GT(request, 60 * 1024);
      EXPECT_LE(request, 64 * 1024);
    }
    // One read for each full block and one for the rest or the end. A block and one record allow 2
    // reads, so the short second read must itself count as the end, with no third read to confirm
    // it.
    const std::size_t blocks = file.size() / static_cast<std::size_t>(block_size_for(c.layout));
    EXPECT_LE(source.requests.size(), blocks + 1) << "no read per record";
  }
}

TEST(UserFileReader, ReadErrorEndsTheRecords) {
  const int per_block = static_cast<int>(block_size_for(layout1) / 176);
  const Bytes file = user_file_bytes(layout1, 3 * per_block, 0);
  MemorySource source;
  source.bytes = &file;
  // Only the second read fails, and a retry would succeed. The additional call in read_names
  // therefore also checks that the reader does not try again after an error.
  source.fail_at_read = 1;
  UserFileReader reader(layout1, MemorySource::read, &source);
  const std::vector<std::string> names = read_names(reader);
  // The first block holds records 0 to per_block - 1, and record 0 is skipped, which leaves
  // per_block - 1 names.
  ASSERT_EQ(names.size(), static_cast<std::size_t>(per_block - 1)) << "the first block only";
  EXPECT_EQ(names.back(), "U" + std::to_string(per_block - 1));
}

struct PathCase {
  GtPaths paths;
  UserFileLayout layout;
  std::string dos_path;
};

// The file name is joined directly to the directory, so both paths must already end with a
// backslash. Layout 2 differs only by the leading underscore.
TEST(UserFileDosPath, LanPathWinsOverGtHome) {
  const PathCase cases[] = {
      {{"C:\\GT\\", std::nullopt}, layout1, "C:\\GT\\USER.CTL"},
      {{"C:\\GT\\", std::nullopt}, layout2, "C:\\GT\\_USER.CTL"},
      {{"C:\\GT\\", "L:\\LAN\\"}, layout1, "L:\\LAN\\USER.CTL"},
      {{"C:\\GT\\", "L:\\LAN\\"}, layout2, "L:\\LAN\\_USER.CTL"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(user_file_dos_path(c.paths, c.layout), c.dos_path) << c.dos_path;
  }
}

// open_user_file and next_user_record on real files under drive U:.
class OpenUserFile : public ::testing::Test {
 protected:
  void SetUp() override {
    test::use_memory_backend();
    platform::set_env("ZAM_DRIVE_U", dir_.path());
    test::make_dirs(dir_ / "gt");
    test::make_dirs(dir_ / "lan");
  }
  void TearDown() override {
    // The environment belongs to the whole process, so a mapping left behind would point later
    // tests at this test's directory.
    platform::set_env("ZAM_DRIVE_U", std::nullopt);
  }
  void write_users(const std::string& name, UserFileLayout layout, int records) {
    // Each file ends with 3 bytes of a partial record, so the lists below also show that such a
    // tail is ignored on real files.
    const Bytes bytes = user_file_bytes(layout, records, 3);
    test::write_file(dir_ / name, std::string(bytes.begin(), bytes.end()));
  }
  // next_user_record takes no handle: it reads from the file that open_user_file opened last, so
  // that call must come first.
  std::vector<std::string> names() {
    std::vector<std::string> all;
    UserRecord record;
    while (next_user_record(record)) {
      all.emplace_back(record.user_name.view());
    }
    return all;
  }
  test::TempDir dir_;
};

TEST_F(OpenUserFile, OpensTheLayoutsFileFromGtHome) {
  const GtPaths paths{"U:\\GT\\", std::nullopt};
  // Host names in lower case are found through the case-insensitive match.
  write_users("gt/user.ctl", layout1, 3);
  write_users("gt/_user.ctl", layout2, 4);

  OpenUserFileResult one = open_user_file(paths, layout1);
  ASSERT_TRUE(one.ok);
  EXPECT_EQ(one.dos_path, "U:\\GT\\USER.CTL");
  EXPECT_FALSE(one.used_lan_path);
  EXPECT_EQ(names(), (std::vector<std::string>{"U1", "U2"}));

  // Opening again switches next_user_record to the new file and its layout, starting from that
  // file's beginning.
  OpenUserFileResult two = open_user_file(paths, layout2);
  ASSERT_TRUE(two.ok);
  EXPECT_EQ(two.dos_path, "U:\\GT\\_USER.CTL");
  EXPECT_EQ(names(), (std::vector<std::string>{"U1", "U2", "U3"}));
}

TEST_F(OpenUserFile, LanPathIsTheOnlyPlaceLookedAt) {
  const GtPaths paths{"U:\\GT\\", "U:\\LAN\\"};
  // A good file in gt_home, which must not be used as a fallback while a LAN path is set.
  write_users("gt/USER.CTL", layout1, 3);
  OpenUserFileResult missing = open_user_file(paths, layout1);
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.dos_path, "U:\\LAN\\USER.CTL");
  EXPECT_TRUE(missing.used_lan_path);
  UserRecord record;
  EXPECT_FALSE(next_user_record(record)) << "nothing is read after a failed open";

  write_users("lan/USER.CTL", layout1, 2);
  OpenUserFileResult found = open_user_file(paths, layout1);
  ASSERT_TRUE(found.ok);
  EXPECT_EQ(names(), std::vector<std::string>{"U1"});
}

struct FailCase {
  const char* what;
  GtPaths paths;
  std::string dos_path;
};

TEST_F(OpenUserFile, FailuresNameTheComposedPath) {
  // On POSIX systems a directory can be opened for reading, so success of the open call alone does
  // not prove that there is a user file.
  test::make_dirs(dir_ / "dir/USER.CTL");
  // 5000 characters exceed the usual Linux path limit of 4096 bytes. The result must still carry
  // the whole path, not a shortened one.
  const std::string too_long = "U:\\" + std::string(5000, 'X') + "\\";
  const FailCase cases[] = {
      {"missing", {"U:\\GT\\", std::nullopt}, "U:\\GT\\USER.CTL"},
      {"a directory", {"U:\\DIR\\", std::nullopt}, "U:\\DIR\\USER.CTL"},
      {"drive not mapped", {"V:\\GT\\", std::nullopt}, "V:\\GT\\USER.CTL"},
      {"longer than the host allows", {too_long, std::nullopt}, too_long + "USER.CTL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const OpenUserFileResult result = open_user_file(c.paths, layout1);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.dos_path, c.dos_path);
    EXPECT_FALSE(result.used_lan_path);
  }
}

}  // namespace
}  // namespace zam::gt
