// zamcfg through the real binary, on copies of a built program file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "child_process.h"

namespace zam::test {
namespace {

// Puts the binary's path in front of args, so callers write only what follows the program name.
// input becomes the child's standard input, which matters only to calls that read it, such as set
// --from -.
ChildResult zamcfg(const std::vector<std::string>& args, const std::string& input = "") {
  ChildOptions options;
  options.argv = {zamcfg_binary()};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.stdin_data = input;
  return run_child(options);
}

// The 177 record bytes at the end of a program file.
std::string stored_record(const std::string& program) {
  // The length test must come before the subtraction: for a shorter file size() - 177 would wrap
  // around to a huge unsigned value and substr would throw. Such a file gives an empty string
  // instead.
  const std::string bytes = read_file(program);
  return bytes.size() < 177 ? std::string() : bytes.substr(bytes.size() - 177);
}

// GoogleTest builds a new fixture for each test, so what one test stores in program_ is never seen
// by the next. The exit codes expected below are 0 for done, 1 for a file with no record or one
// that is not zam, 2 for a refused value or command line, 3 for a file or output error, and 4 for
// a stored gt_version that is neither 1 nor 2.
class Zamcfg : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = dir_ / "zam";
    copy_file(zam_binary(), program_);
    // Read before any command runs, so it holds the program without a trailer. Tests compare
    // against it to show that nothing was written, and add 185 to its size to show that one
    // trailer was.
    original_ = read_file(program_);
  }

  TempDir dir_;
  std::string program_;
  std::string original_;
};

// Stores a value other than the default in every field, compares the whole of show's output, then
// changes two fields and checks that the others kept their values. Paths come back in upper case
// with their slashes as typed: d:/bbs/new.ans is shown as D:/BBS/NEW.ANS.
TEST_F(Zamcfg, SetThenShowRoundTripsEveryField) {
  ChildResult set = zamcfg(
      {"set", program_, "include_days=-5", "min_access=A", "bbs_name=The Castle, est. 1991",
       "ascii_path=c:\\bbs\\new.txt", "ansi_path=d:/bbs/new.ans", "clear_screen=N", "ascii_bits=7",
       "gt_version=2", "sort_order=8", "exclude_levels=sz", "colours=15,0,1,2,3,4,5,6,7,0"});
  ASSERT_EQ(set.exit_code, 0) << set.err;
  EXPECT_EQ(set.out, "");
  // The first set appends a trailer of 185 bytes: the 8 bytes of "\nconfig!" and the 177 of the
  // record.
  EXPECT_EQ(read_file(program_).size(), original_.size() + 185);
  ChildResult show = zamcfg({"show", program_});
  EXPECT_EQ(show.exit_code, 0) << show.err;
  EXPECT_EQ(show.out,
            "include_days=-5\n"
            "min_access=A\n"
            "bbs_name=The Castle, est. 1991\n"
            "ascii_path=C:\\BBS\\NEW.TXT\n"
            "ansi_path=D:/BBS/NEW.ANS\n"
            "clear_screen=N\n"
            "ascii_bits=7\n"
            "gt_version=2\n"
            "sort_order=8\n"
            "exclude_levels=sz\n"
            "colours=15,0,1,2,3,4,5,6,7,0\n");

  // A later set changes only what it names, in place.
  ChildResult again = zamcfg({"set", program_, "colours.F2=14", "bbs_name=Castle"});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  // Still one trailer. A second one appended after the first would make the growth 370.
  EXPECT_EQ(read_file(program_).size(), original_.size() + 185);
  ChildResult shown = zamcfg({"show", program_});
  EXPECT_NE(shown.out.find("include_days=-5\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("\nbbs_name=Castle\n"), std::string::npos) << shown.out;
  // F1 to F10 number the list from its first entry, so colours.F2=14 turns 15,0,1,... into
  // 15,14,1,... and leaves the other nine alone.
  EXPECT_NE(shown.out.find("\ncolours=15,14,1,2,3,4,5,6,7,0\n"), std::string::npos) << shown.out;
}

// Checks that show fails with code 1 and prints no defaults when there is no record. The set that
// follows names one field only, so the other ten lines of the second show are the defaults that
// set filled in.
TEST_F(Zamcfg, NoStoredConfiguration) {
  ChildResult show = zamcfg({"show", program_});
  EXPECT_EQ(show.exit_code, 1);
  EXPECT_EQ(show.out, "");
  EXPECT_EQ(show.err, "zamcfg: " + program_ + " holds no stored configuration\n");
  // set starts from the defaults.
  ASSERT_EQ(zamcfg({"set", program_, "include_days=7"}).exit_code, 0);
  ChildResult after = zamcfg({"show", program_});
  EXPECT_EQ(after.out,
            "include_days=7\nmin_access=z\nbbs_name=Unknown BBS\nascii_path=NONE\n"
            "ansi_path=NONE\nclear_screen=Y\nascii_bits=8\ngt_version=1\nsort_order=1\n"
            "exclude_levels=NONE\ncolours=1,14,4,15,0,9,0,0,7,3\n");
}

// Runs each command line against the same program file and compares the file with original_ every
// time. A valid value next to a refused one must not be saved either: include_days=7 is fine, but
// the include_days=1000 after it refuses the whole command.
TEST_F(Zamcfg, RefusedValuesAndBadUsageSaveNothing) {
  struct Case {
    std::vector<std::string> args;  // after "set PROGRAM", or the whole command line
    // When false, "set" and the path of program_ are put in front of args. When true, args is run
    // as it stands, and PROGRAM in it is just that word, not a path.
    bool whole;
    // Looked for anywhere in standard error, so the text around it may change without breaking the
    // case.
    std::string in_err;
  };
  const std::vector<Case> cases = {
      // refused values, even when other values are fine
      {{"include_days=7", "include_days=1000"}, false, "include_days: must be a whole number"},
      {{"ansi_path=C:\\GT\\NEWUSERS"}, false, "ansi_path: must be NONE or a full path"},
      {{"colours.F9=8"}, false, "colours: F9 must be a number from 0 to 7"},
      {{"gt_version=3"}, false, "gt_version: must be 1 or 2"},
      {{"nosuch=1"}, false, "unknown field \"nosuch\""},
      {{"include_days"}, false, "\"include_days\" is not name=value"},
      // bad usage
      {{}, true, "usage: zamcfg show PROGRAM"},
      {{"show"}, true, "usage:"},
      {{"set", "PROGRAM"}, true, "usage:"},
      {{"show", "a", "b"}, true, "usage:"},
      {{"frob", "a"}, true, "usage:"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    if (!c.whole) {
      args.insert(args.begin(), {"set", program_});
    }
    std::string line;
    for (const auto& a : args) {
      line += " " + a;
    }
    SCOPED_TRACE("zamcfg" + line);
    ChildResult r = zamcfg(args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find(c.in_err), std::string::npos) << r.err;
    // Every line under the program's name.
    for (std::size_t at = 0, end = 0; at < r.err.size(); at = end + 1) {
      end = std::min(r.err.find('\n', at), r.err.size());
      EXPECT_EQ(r.err.substr(at, 8), "zamcfg: ") << r.err;
    }
    // Written as EXPECT_TRUE on a comparison because EXPECT_EQ would print both program files,
    // binary bytes and all, when it fails.
    EXPECT_TRUE(read_file(program_) == original_);
  }
}

// Help that was asked for is a result: standard output, code 0, nothing on standard error. The
// same usage after a mistake goes to standard error with code 2, each line under the program's
// name.
TEST_F(Zamcfg, HelpAndVersionGoToStandardOutput) {
  for (const std::string arg : {"--help", "-h"}) {
    ChildResult r = zamcfg({arg});
    EXPECT_EQ(r.exit_code, 0) << arg;
    EXPECT_EQ(r.err, "") << arg;
    EXPECT_TRUE(r.out.starts_with("usage: zamcfg show PROGRAM\n")) << r.out;
    EXPECT_NE(r.out.find("man zamcfg"), std::string::npos) << r.out;
  }
  ChildResult version = zamcfg({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_TRUE(version.out.starts_with("zamcfg 2.00 (build ")) << version.out;
  // Bad usage still goes to standard error.
  ChildResult bad = zamcfg({"--help", "x"});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_TRUE(
      bad.err.starts_with("zamcfg: --help takes nothing after it\nzamcfg: usage: zamcfg "
                          "show PROGRAM | set"))
      << bad.err;
}

// Errors from the system end with code 3 and carry the path and the system's own text. A directory
// gets zamcfg's wording instead, "not a regular file".
TEST_F(Zamcfg, FilesThatCannotBeReadOrWritten) {
  const std::string missing = dir_ / "missing";
  ChildResult show = zamcfg({"show", missing});
  EXPECT_EQ(show.exit_code, 3);
  EXPECT_EQ(show.err, "zamcfg: " + missing + ": No such file or directory\n");
  ChildResult set = zamcfg({"set", missing, "include_days=1"});
  EXPECT_EQ(set.exit_code, 3);
  EXPECT_EQ(set.err, "zamcfg: " + missing + ": No such file or directory\n");

  // Takes away write permission but leaves reading, so read_file below still works. The test has
  // to run as an ordinary user: root may write to a 0555 file, and the expected refusal would not
  // come.
  ASSERT_EQ(chmod(program_.c_str(), 0555), 0);
  ChildResult ro = zamcfg({"set", program_, "include_days=1"});
  EXPECT_EQ(ro.exit_code, 3);
  EXPECT_EQ(ro.err, "zamcfg: " + program_ + ": Permission denied\n");
  EXPECT_TRUE(read_file(program_) == original_);

  ChildResult dir = zamcfg({"show", dir_.path()});
  EXPECT_EQ(dir.exit_code, 3);
  EXPECT_EQ(dir.err, "zamcfg: " + dir_.path() + ": not a regular file\n");
}

// Copies in three states: from a source with no record, from one with a record, and to a target
// that does not exist. The last must fail with code 3, so copy does not create its target.
TEST_F(Zamcfg, CopyCarriesTheRecordToANewBuild) {
  const std::string fresh = dir_ / "new-build";
  copy_file(zam_binary(), fresh);
  // Nothing stored yet: nothing to copy, and the target stays as it was.
  ChildResult none = zamcfg({"copy", program_, fresh});
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_NE(none.err.find(program_ + " holds no stored configuration"), std::string::npos);
  // fresh and program_ are copies of the same binary, so original_ serves as the untouched
  // contents of both.
  EXPECT_TRUE(read_file(fresh) == original_);

  ASSERT_EQ(zamcfg({"set", program_, "bbs_name=Carried Over", "sort_order=3"}).exit_code, 0);
  ChildResult copy = zamcfg({"copy", program_, fresh});
  ASSERT_EQ(copy.exit_code, 0) << copy.err;
  // fresh had no trailer before, so copy appends a whole one, the same 185 bytes that a first set
  // adds.
  EXPECT_EQ(read_file(fresh).size(), original_.size() + 185);
  EXPECT_EQ(zamcfg({"show", fresh}).out, zamcfg({"show", program_}).out);

  ChildResult to_missing = zamcfg({"copy", program_, dir_ / "missing"});
  EXPECT_EQ(to_missing.exit_code, 3);
  EXPECT_NE(to_missing.err.find("missing: No such file or directory"), std::string::npos);
}

// The settings hold code page 437; zamcfg speaks UTF-8, and writes no control
// byte to the terminal.
TEST_F(Zamcfg, TextIsUtf8OutsideAndCodePage437Inside) {
  // The doubled backslash is for C++ only: zamcfg receives the four characters \x1B and has to
  // turn them into one byte itself.
  ChildResult set = zamcfg({"set", program_, "bbs_name=Café Zoë", "exclude_levels=\\x1B[5m▓"});
  ASSERT_EQ(set.exit_code, 0) << set.err;
  const std::string saved = read_file(program_);
  const std::string record = saved.substr(saved.size() - 177);
  // bbs_name starts at byte 3 of the record, after two bytes of include_days and one of
  // min_access. é is stored as the single byte 0x82 and ë as 0x89. The explicit length 9 keeps the
  // closing NUL in the comparison, which a plain literal would drop.
  EXPECT_EQ(record.substr(3, 9), std::string("Caf\x82 Zo\x89\0", 9));
  // exclude_levels starts at byte 126. The escape has become one ESC byte and ▓ the byte 0xB2, so
  // six bytes cover the text and its NUL.
  EXPECT_EQ(record.substr(126, 6), std::string("\x1B[5m\xB2\0", 6));
  ChildResult show = zamcfg({"show", program_});
  EXPECT_NE(show.out.find("\nbbs_name=Café Zoë\n"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("\nexclude_levels=\\x1B[5m▓\n"), std::string::npos) << show.out;
  EXPECT_EQ(show.out.find('\x1B'), std::string::npos) << "a raw ESC reached the terminal";

  // What show printed, given back to set on a fresh copy, stores the same record.
  const std::string fresh = dir_ / "fresh";
  copy_file(zam_binary(), fresh);
  std::vector<std::string> args = {"set", fresh};
  std::size_t start = 0;
  // Each line of show's output becomes one argument without its newline. No shell is involved, so
  // the space in "bbs_name=Café Zoë" needs no quoting.
  for (std::size_t end; (end = show.out.find('\n', start)) != std::string::npos; start = end + 1) {
    args.push_back(show.out.substr(start, end - start));
  }
  ASSERT_EQ(zamcfg(args).exit_code, 0);
  const std::string again = read_file(fresh);
  EXPECT_EQ(again.substr(again.size() - 177), record);

  // Refused, naming the field and the character, and nothing saved.
  struct Case {
    std::string assignment;
    std::string err;
  };
  // The last case counts characters, not UTF-8 bytes: 35 times n and one é make 36 characters, one
  // over the limit.
  const Case refused[] = {
      {"bbs_name=5 €", "zamcfg: bbs_name: \"€\" (U+20AC) has no code page 437 form\n"},
      {"bbs_name=\x1B[2J",
       "zamcfg: bbs_name: control character 0x1B written raw; write it as \\x1B\n"},
      {"bbs_name=" + std::string(35, 'n') + "é", "zamcfg: bbs_name: at most 35 characters\n"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.assignment);
    ChildResult r = zamcfg({"set", program_, c.assignment});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, c.err);
    // Compared with saved, not original_, because the set at the top of this test has already
    // stored a record.
    EXPECT_TRUE(read_file(program_) == saved);
  }
}

// A mistyped path must not gain a trailer: set and copy write only into a
// file that carries the zam program marker.
TEST_F(Zamcfg, SetAndCopyRefuseAFileThatIsNotZam) {
  const std::string other_program = dir_ / "ls";
  // A real executable that is not zam, so being a program file is not enough to be accepted. The
  // text file covers the other kind of wrong path.
  copy_file(zamcfg_binary(), other_program);
  const std::string text_file = dir_ / "notes.txt";
  write_file(text_file, "include_days=7\n");
  // The source needs a record of its own. Without one, copy would end with "holds no stored
  // configuration" and the refusal of the target would not be tested.
  ASSERT_EQ(zamcfg({"set", program_, "bbs_name=Source"}).exit_code, 0);
  for (const std::string& target : {other_program, text_file}) {
    SCOPED_TRACE(target);
    const std::string before = read_file(target);
    const std::string refusal =
        "zamcfg: " + target + " is not a zam program file; nothing written\n";
    ChildResult set = zamcfg({"set", target, "include_days=7"});
    EXPECT_EQ(set.exit_code, 1);
    EXPECT_EQ(set.err, refusal);
    ChildResult copy = zamcfg({"copy", program_, target});
    EXPECT_EQ(copy.exit_code, 1);
    EXPECT_EQ(copy.err, refusal);
    EXPECT_TRUE(read_file(target) == before);
  }
}

// Reading from a file that is not zam says so, rather than that the file has
// no settings yet, which would send the sysop looking for a setup step.
TEST_F(Zamcfg, ShowAndCopyFromAFileThatIsNotZam) {
  const std::string other_program = dir_ / "ls";
  copy_file(zamcfg_binary(), other_program);
  const std::string text_file = dir_ / "notes.txt";
  write_file(text_file, "include_days=7\n");
  const std::string target = dir_ / "target";
  // The target is a proper zam file, so a refusal by copy can only be about the source.
  copy_file(zam_binary(), target);
  for (const std::string& source : {other_program, text_file}) {
    SCOPED_TRACE(source);
    const std::string says = "zamcfg: " + source + " is not a zam program file\n";
    ChildResult show = zamcfg({"show", source});
    EXPECT_EQ(show.exit_code, 1);
    EXPECT_EQ(show.out, "");
    EXPECT_EQ(show.err, says);
    ChildResult copy = zamcfg({"copy", source, target});
    EXPECT_EQ(copy.exit_code, 1);
    EXPECT_EQ(copy.err, says);
  }
}

// Values no editor stores, written into a trailer by hand, are shown as they are.
TEST_F(Zamcfg, ShowsHandWrittenValuesAsTheyAre) {
  // Built by hand at the record's fixed offsets: 0 include_days, 2 min_access, 3 bbs_name, 40
  // ascii_path, 81 ansi_path, 122 to 125 the four single-character fields, 126 exclude_levels, 157
  // colours. Numbers are 16-bit, signed, low byte first.
  std::string record(177, '\0');
  record[0] = '\x18';  // 0xFC18 = -1000
  record[1] = '\xFC';
  record[2] = 'Q';
  record.replace(3, 37, std::string(37, 'N'));  // no NUL inside the field
  // Four characters replace five, so the record shrinks to 176 bytes, and the "1" put at 126 in
  // place of two bytes shrinks it to 175. Only zero bytes move up, and the later offsets count
  // from the start, so each field still lands in its place.
  record.replace(40, 5, "none");
  record.replace(81, 5, std::string("C:\\X\0", 5));
  record.replace(86, 3, "old");  // behind the NUL: not shown
  // One byte each for clear_screen, ascii_bits, gt_version and sort_order, giving X, 9, A and 9 in
  // show's output.
  record.replace(122, 4, "X9A9");
  record.replace(126, 2, "1");
  // Ten pairs, low byte first: 200,0 is 200; 0xFF,0xFF is -1; 0,0x80 is -32768. They show that the
  // values are printed as signed numbers and not cut to the range that set accepts.
  const unsigned char colours[20] = {200, 0, 0xFF, 0xFF, 16, 0, 0, 0, 0, 0,
                                     0,   0, 0,    0,    0,  0, 9, 0, 0, 0x80};
  // Only 18 bytes are left after 157, and replace stops at the end of the string. Putting in 20
  // therefore brings the record back to exactly 177 bytes, the size a trailer must have.
  record.replace(157, 20, std::string(reinterpret_cast<const char*>(colours), 20));
  write_file(program_, original_ + "\nconfig!" + record);
  ChildResult show = zamcfg({"show", program_});
  // The one value no run can do with is named as well.
  EXPECT_EQ(show.exit_code, 4) << show.err;
  EXPECT_NE(show.err.find(" holds gt_version=A, which is neither 1"), std::string::npos)
      << show.err;
  EXPECT_EQ(show.out, "include_days=-1000\nmin_access=Q\nbbs_name=" + std::string(37, 'N') +
                          "\nascii_path=none\nansi_path=C:\\X\nclear_screen=X\nascii_bits=9\n"
                          "gt_version=A\nsort_order=9\nexclude_levels=1\n"
                          "colours=200,-1,16,0,0,0,0,0,9,-32768\n");
}

// What show prints, kept in a file, is read back by set --from: every field,
// with the bytes that need escapes in the text fields and the backslashes of
// the paths, which need none.
TEST_F(Zamcfg, BackupAndRestoreThroughAFile) {
  ChildResult set =
      zamcfg({"set", program_, "include_days=-7", "min_access=\\x7F",
              "bbs_name=Café \\x1B[5m\\x5Cx41 \\x01\\\\", "ascii_path=c:\\bbs\\xfer\\new.txt",
              "ansi_path=d:\\x1b\\x00.ans", "clear_screen=N", "ascii_bits=7", "gt_version=2",
              "sort_order=6", "exclude_levels=\\x02░ zZ", "colours=15,0,1,2,3,4,5,6,7,0"});
  ASSERT_EQ(set.exit_code, 0) << set.err;
  const std::string record = stored_record(program_);
  // Bytes 2 to 20: min_access, then bbs_name with its NUL. \x5C becomes a backslash and is not
  // read again, so \x5Cx41 is stored as the four characters \x41 and not as A. The literal is
  // split after \x7F because C++ would otherwise take the C, a and f of Caf as further hex digits.
  EXPECT_EQ(record.substr(2, 19), std::string("\x7F"
                                              "Caf\x82 \x1B[5m\\x41 \x01\\\\\0",
                                              19));
  // In a path a backslash is only a separator: \xfe in \xfer, and \x1b and \x00 in the ANSI path,
  // look like escapes but are stored as upper-case text.
  EXPECT_EQ(record.substr(40, 20), std::string("C:\\BBS\\XFER\\NEW.TXT\0", 20));
  EXPECT_EQ(record.substr(81, 15), std::string("D:\\X1B\\X00.ANS\0", 15));
  EXPECT_EQ(record.substr(126, 6), std::string("\x02\xB0 zZ\0", 6));

  ChildResult show = zamcfg({"show", program_});
  ASSERT_EQ(show.exit_code, 0) << show.err;
  const std::string saved = dir_ / "saved";
  write_file(saved, show.out);
  for (const bool from_stdin : {false, true}) {
    SCOPED_TRACE(from_stdin ? "--from -" : "--from saved");
    const std::string fresh = dir_ / (from_stdin ? "fresh-stdin" : "fresh");
    copy_file(zam_binary(), fresh);
    // The file name "-" means standard input, which is given the same text that the other pass
    // reads from the file.
    ChildResult restore = from_stdin ? zamcfg({"set", fresh, "--from", "-"}, show.out)
                                     : zamcfg({"set", fresh, "--from", saved});
    ASSERT_EQ(restore.exit_code, 0) << restore.err;
    EXPECT_EQ(restore.err, "");
    EXPECT_EQ(stored_record(fresh), record);
    EXPECT_EQ(zamcfg({"show", fresh}).out, show.out);
  }

  // As Windows keeps such a file: CR LF line ends and a byte-order mark; and
  // a name=value after the file changes what the file says.
  std::string windows_text = "\xEF\xBB\xBF";
  for (std::size_t at = 0, end; (end = show.out.find('\n', at)) != std::string::npos;
       at = end + 1) {
    // Every line is copied without its LF and given CR LF. If set kept the CR it would end up in
    // the stored text or spoil a number, and the comparison of records below would fail.
    windows_text += show.out.substr(at, end - at) + "\r\n";
  }
  write_file(saved, windows_text);
  const std::string fresh = dir_ / "fresh-crlf";
  copy_file(zam_binary(), fresh);
  ASSERT_EQ(zamcfg({"set", fresh, "--from", saved, "include_days=9"}).exit_code, 0);
  std::string expected = record;
  // include_days=9 comes after --from and wins over the file's -7. Only the two bytes of that
  // number change, from F9 FF to 09 00.
  expected[0] = 9;
  expected[1] = 0;
  EXPECT_EQ(stored_record(fresh), expected);
}

// Most of the bad files begin with a valid include_days=7, so a set that saved line by line would
// change the program file and be caught.
TEST_F(Zamcfg, RestoreRefusesABadFileAndSavesNothing) {
  const std::string saved = dir_ / "saved";
  const std::string missing = dir_ / "missing";
  struct Case {
    // Written to saved before every run, also for the cases that name another file or none, so no
    // case sees the text of the one before.
    std::string text;  // the file's contents
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  };
  // Line numbers count blank lines: in the second case the empty line is number 2 and sort_order=9
  // is reported at 3. The run of newlines is 65 KiB, just over the limit, and must be refused for
  // its size and not as a file without settings.
  const Case cases[] = {
      {"include_days=7\nbbs_name=" + std::string(36, 'n') + "\n",
       {"--from", saved},
       2,
       "zamcfg: " + saved + ":2: bbs_name: at most 35 characters\n"},
      {"include_days=7\r\n\r\nsort_order=9\r\n",
       {"--from", saved},
       2,
       "zamcfg: " + saved + ":3: sort_order: must be a digit from 1 to 8\n"},
      {"include_days=7\nnot a setting\n",
       {"--from", saved},
       2,
       "zamcfg: " + saved + ": line 2: not name=value\n"},
      {"", {"--from", saved}, 2, "zamcfg: " + saved + " holds no settings; nothing written\n"},
      {std::string(65 * 1024, '\n'),
       {"--from", saved},
       2,
       "zamcfg: " + saved + ": larger than 64 KiB; not a saved settings file\n"},
      {"", {"--from", missing}, 3, "zamcfg: " + missing + ": No such file or directory\n"},
      {"include_days=7\n", {"--from", saved, "--from", saved}, 2, "zamcfg: --from given twice\n"},
      {"", {"include_days=7", "--from"}, 2, "zamcfg: --from needs a file name\n"},
  };
  ASSERT_EQ(zamcfg({"set", program_, "bbs_name=Before"}).exit_code, 0);
  // Taken after a record is stored, so the comparison shows that an existing record survives a
  // refused restore, not just that no trailer is added.
  const std::string before = read_file(program_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    write_file(saved, c.text);
    std::vector<std::string> args = {"set", program_};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ChildResult r = zamcfg(args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
    EXPECT_TRUE(read_file(program_) == before);
  }
}

// A NUL would cut the text short without a word: refused, naming the field.
TEST_F(Zamcfg, NulIsRefusedNamingTheField) {
  // The paths are not in this list because they take no escapes: \x00 in a path is plain text, as
  // the backup test above shows.
  for (const std::string field : {"bbs_name", "exclude_levels", "min_access"}) {
    ChildResult r = zamcfg({"set", program_, field + "=\\x00"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "zamcfg: " + field + ": \\x00 refused: a NUL byte would end the text there\n");
    EXPECT_TRUE(read_file(program_) == original_);
  }
}

// The help fits an 80-column terminal and names what a field takes.
TEST_F(Zamcfg, HelpNamesTheTextFieldsAndTheSortOrders) {
  ChildResult help = zamcfg({"--help"});
  ASSERT_EQ(help.exit_code, 0);
  for (std::size_t at = 0, end; (end = help.out.find('\n', at)) != std::string::npos;
       at = end + 1) {
    // end - at leaves out the newline, so a line may have at most 79 bytes.
    EXPECT_LT(end - at, 80u) << help.out.substr(at, end - at);
  }
  for (const char* text :
       {"The text fields (min_access, bbs_name, exclude_levels)\ntake \\xNN",
        "zamcfg set PROGRAM --from saved\n", "colours.F10\n", "  1 Ascending By User's Last Name ",
        "  2 Descending By User's Last Name ", "  3 Ascending By User's First Name ",
        "  4 Descending By User's First Name ", " 5 Ascending By User's First Call\n",
        " 6 Descending By User's First Call\n", " 7 Ascending By # Of Calls\n",
        " 8 Descending By # Of Calls\n"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace zam::test

namespace zam::test {
namespace {

// A mistyped command line names what was wrong, on one line whatever bytes it
// quotes, and saves nothing.
TEST_F(Zamcfg, BadCommandLinesNameTheWord) {
  struct Case {
    // The word PROGRAM on its own is replaced by the path of program_ before the run. Any other
    // word, PROG included, is passed as written.
    std::vector<std::string> args;
    // Without the "zamcfg: " in front. The usage must follow directly on the next line, so a
    // quoted newline that was printed raw would break the match.
    std::string first_line;
  };
  // \233 in the last case is octal for the byte 0x9B. An octal escape ends after three digits, so
  // the 2 of 2J stays text, where a hex escape would have swallowed it.
  const Case cases[] = {
      {{"sho", "PROGRAM"}, "unknown command sho"},
      {{"help"}, "unknown command help"},
      {{"--versoin"}, "unknown option --versoin"},
      {{"--x\x1b[31mRED"}, "unknown option --x\\x1b[31mRED"},
      {{"--help", "x"}, "--help takes nothing after it"},
      {{"show"}, "show needs one PROGRAM"},
      {{"copy", "PROG"}, "copy needs FROM and TO"},
      {{"set", "--from", "x"}, "set needs PROGRAM"},
      {{"set", "PROG"}, "set needs name=value or --from FILE"},
      {{"set", "PROGRAM", "bad\nname\2332J"}, "\"bad\\nname\\x9b2J\" is not name=value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first_line);
    std::vector<std::string> args = c.args;
    for (std::string& arg : args) {
      arg = arg == "PROGRAM" ? program_ : arg;
    }
    const ChildResult r = zamcfg(args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("zamcfg: " + c.first_line + "\nzamcfg: usage: zamcfg show"))
        << r.err;
    EXPECT_TRUE(read_file(program_) == original_);
  }
}

// The help is there wherever it is asked for, and says when it could not be
// written.
TEST_F(Zamcfg, HelpAfterACommandWordAndOnAFullOutput) {
  // Asking for help wins over an incomplete or wrong rest of the line: copy with only one other
  // word still gets the usage and code 0. Only a command word may come first, since --help x is
  // refused.
  const std::vector<std::string> asks[] = {
      {"show", "--help"},
      {"set", program_, "-h"},
      {"copy", "--help", "x"},
  };
  for (const auto& args : asks) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const ChildResult r = zamcfg(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.starts_with("usage: zamcfg show PROGRAM\n")) << r.out;
    EXPECT_TRUE(read_file(program_) == original_);
  }
  for (const std::string arg : {"--help", "--version"}) {
    ChildOptions options;
    // The shell puts the two words after the script into $0 and $1, here the binary and its
    // option. Writes to /dev/full fail with "No space left on device", and exec lets zamcfg take
    // the shell's place, so the exit code is zamcfg's own.
    options.argv = {"/bin/sh", "-c", "exec \"$0\" \"$1\" >/dev/full", zamcfg_binary(), arg};
    const ChildResult full = run_child(options);
    EXPECT_EQ(full.exit_code, 3) << arg;
    EXPECT_EQ(full.err, "zamcfg: standard output: No space left on device\n") << arg;
  }
}

// --from FILE may come before the program file, as it reads in a script, and
// be written --from=FILE, as zam's options are.
TEST_F(Zamcfg, FromBeforeTheProgramFile) {
  const std::string saved = dir_ / "saved";
  write_file(saved, "include_days=21\nbbs_name=Before\n");
  const std::vector<std::string> lines[] = {
      {"set", "--from", saved, program_, "bbs_name=After"},
      {"set", "--from=" + saved, program_, "bbs_name=After"},
      {"set", program_, "--from=" + saved, "bbs_name=After"},
  };
  for (const auto& args : lines) {
    SCOPED_TRACE(args[1]);
    // Removes the record left by the previous round. Otherwise a --from that was ignored could
    // pass on values already stored.
    write_file(program_, original_);
    const ChildResult set = zamcfg(args);
    ASSERT_EQ(set.exit_code, 0) << set.err;
    const ChildResult show = zamcfg({"show", program_});
    // One line from each source: include_days from the file, min_access from the defaults, and
    // bbs_name from the command line, which overrides the file's Before.
    EXPECT_TRUE(show.out.starts_with("include_days=21\nmin_access=z\nbbs_name=After\n"))
        << show.out;
  }
  const ChildResult empty = zamcfg({"set", program_, "--from="});
  EXPECT_EQ(empty.exit_code, 2);
  EXPECT_TRUE(empty.err.starts_with("zamcfg: --from needs a file name\n")) << empty.err;
}

// A gt_version that names no user file, as one bad byte leaves it: every
// command that meets it says so, and one that mends it is done.
TEST_F(Zamcfg, UnknownGtVersionIsNamed) {
  ASSERT_EQ(zamcfg({"set", program_, "include_days=9"}).exit_code, 0);
  std::string bytes = read_file(program_);
  // gt_version is byte 124 of the record, and the record is the last 177 bytes of the file. The
  // set above has to come first, or this would overwrite a byte of the program itself.
  bytes[bytes.size() - 177 + 124] = '\x1b';
  write_file(program_, bytes);
  const std::string fresh = dir_ / "fresh";
  copy_file(zam_binary(), fresh);
  // Builds the whole expected message. The path appears twice, at the start and in the suggested
  // command, and the bad byte is shown as \x1B, not sent raw.
  const auto says = [](const std::string& program) {
    return "zamcfg: " + program +
           " holds gt_version=\\x1B, which is neither 1 (GT 14.00 to 18.00, USER.CTL) nor 2 (GT "
           "18.00 and later, _USER.CTL): no bulletin is written until it is set, e.g. zamcfg set " +
           program + " gt_version=2\n";
  };
  const ChildResult show = zamcfg({"show", program_});
  EXPECT_EQ(show.exit_code, 4);
  EXPECT_TRUE(show.out.starts_with("include_days=9\n")) << show.out;
  EXPECT_EQ(show.err, says(program_));
  const ChildResult set = zamcfg({"set", program_, "include_days=10"});
  EXPECT_EQ(set.exit_code, 4);
  EXPECT_EQ(set.err, says(program_));
  const ChildResult copy = zamcfg({"copy", program_, fresh});
  EXPECT_EQ(copy.exit_code, 4);
  // The warning names the target, since that is the file that now holds the bad value. Code 4 does
  // not mean the copy failed: the records are compared next and must be equal.
  EXPECT_EQ(copy.err, says(fresh));
  EXPECT_EQ(stored_record(fresh), stored_record(program_));
  const ChildResult mended = zamcfg({"set", program_, "gt_version=2"});
  EXPECT_EQ(mended.exit_code, 0) << mended.err;
  EXPECT_EQ(zamcfg({"show", program_}).exit_code, 0);
}

}  // namespace
}  // namespace zam::test
