#!/usr/bin/env python3
"""The command examples of the README and the two manual pages, run as a sysop would type them.

Every indented block of README.md and every .nf/.fi block of man/zam.1 and man/zamcfg.1 is read.
A block of commands is run, in the order the documents give them, on one throw-away tree that
stands in for the machine: /srv/bbs is a demo board (GT 18, the users of demo/users.txt),
/usr/local/bin/zam a copy of the build's zam with settings stored, /var/www/html, /var/log/zam and
/tmp/board empty folders, build/ a copy of the build's programs, and zam and zamcfg on PATH.  The
paths in the commands are moved into that tree; nothing outside it is touched.  A crontab line is
run as cron would run its command.  Then what the block claims is checked:

  - it exits with 0;
  - every file that a zam command names as an output (--utf8, --html, ...) and every bulletin its
    summary line names is there and not empty;
  - every value that a `zamcfg set` gives is what `zamcfg show` prints afterwards;
  - `zamcfg show ... >FILE` followed by `zamcfg set ... --from FILE` leaves the program file as it
    was, byte for byte;
  - a log that a command appends to ends with the run's summary line, exit code 0;
  - a run under faketime is dated on the faked day.

A sample line of the run's summary ("zam: DATE exit code N: ...") must be what zam prints in
that case: an exit-code-0 sample has the same shape as a real run's line (numbers aside), and an
exit-code-1 sample the same text as a run whose user file is missing.  Crontab lines must be quiet (-q), and faketime must come
after any env -i, which would clear its LD_PRELOAD.

Blocks that are for another machine or need a person are left out, and said so: building and
installing (cmake, sudo, ./scripts/), the editor in a terminal, Windows batch files, output
samples and JSON.

Usage: manual_examples_test.py SOURCE_DIR BUILD_DIR
"""

import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

SUMMARY = re.compile(r"^zam: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d exit code (\d+): (.*)$")
CRON = re.compile(r"^\d+ \d+ \* \* \* ")
# The commands a block of commands may begin with.
COMMANDS = ("zam", "zamcfg", "build/zam", "build/zamcfg", "build/bench/", "/usr/local/bin/zam",
            "env", "mkdir", "cp", "printf", "export", "faketime")
# Blocks for another machine, or for a person at a terminal.
NOT_HERE = ("sudo", "cmake", "./scripts/", "@ECHO", "SET ", "C:\\", "{", "zam: ", "install ")
# The folders of the machine that the examples name, and where they are in the tree.
PLACES = ("/srv/bbs", "/usr/local/bin", "/var/www/html", "/var/log/zam", "/tmp/board")
# The man pages' escapes that their examples use.
TROFF = {r"\e": "\\", r"\-": "-", r"\('e": "é", r"\(:e": "ë", r"\(aq": "'", r"\&": ""}


class Failure(Exception):
    pass


def readme_blocks(path):
    """(where, text) of each indented block: a run of lines indented by four or more spaces that
    follows a blank line, the indent of its first line taken off each."""
    lines = path.read_text(encoding="utf-8").split("\n")
    blocks, i = [], 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("    ") and line.strip() and (i == 0 or not lines[i - 1].strip()):
            indent = len(line) - len(line.lstrip(" "))
            start, body = i, []
            while i < len(lines) and (lines[i].startswith(" " * indent) or
                                      (not lines[i].strip() and i + 1 < len(lines) and
                                       lines[i + 1].startswith(" " * indent))):
                body.append(lines[i][indent:])
                i += 1
            blocks.append((f"{path.name}:{start + 1}", "\n".join(body).rstrip("\n")))
        else:
            i += 1
    return blocks


def untroff(line, where):
    out = line
    for escape, text in TROFF.items():
        out = out.replace(escape, text)
    # A line that ends in the escaped backslash continues, as in the shell.
    if re.search(r"\\[(*fs]", out):
        raise Failure(f"{where}: an escape this test does not know: {line}")
    return out


def man_blocks(path):
    """(where, text) of each .nf/.fi block, its escapes turned into the characters they print."""
    lines = path.read_text(encoding="utf-8").split("\n")
    blocks, i = [], 0
    while i < len(lines):
        if lines[i].strip() == ".nf":
            start, body = i, []
            i += 1
            while i < len(lines) and lines[i].strip() != ".fi":
                if not lines[i].startswith("."):
                    body.append(untroff(lines[i], f"{path.name}:{i + 1}"))
                i += 1
            blocks.append((f"{path.name}:{start + 2}", "\n".join(body)))
        i += 1
    return blocks


def commands_of(text):
    """The block's commands, continuation lines joined."""
    return [c.strip() for c in re.sub(r"\\\n\s*", " ", text).split("\n") if c.strip()]


def kind_of(text):
    first = text.lstrip()
    if first.startswith(NOT_HERE) and not CRON.match(first):
        return "sample" if first.startswith("zam: ") else "elsewhere"
    words = CRON.sub("", first).split()
    while words and re.match(r"^[A-Z_]+=", words[0]):
        words.pop(0)
    if words and words[0].startswith(COMMANDS):
        return "commands"
    return "other"


class Machine:
    """The throw-away tree the examples run on."""

    def __init__(self, source, build):
        self.source, self.build = source, build
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="zam-examples."))
        self.place = {p: self.root / p.lstrip("/") for p in PLACES}
        for folder in self.place.values():
            folder.mkdir(parents=True)
        board = self.place["/srv/bbs"]
        (board / "GT").mkdir()
        (board / "BBS").mkdir()
        shutil.copy(source / "demo/GT/GT.CNF", board / "GT/GT.CNF")
        maker = build / "bench/zam_make_user_file"
        self.run_checked([str(maker), "2", str(board / "GT/_USER.CTL"), "--list",
                          str(source / "demo/users.txt")])
        # The programs, in build/ (as the examples call them from the source folder) and on PATH.
        work_build = self.root / "work/build"
        (work_build / "bench").mkdir(parents=True)
        for program in ("zam", "zamcfg"):
            shutil.copy(build / program, work_build / program)
        shutil.copy(maker, work_build / "bench/zam_make_user_file")
        shutil.copytree(source / "demo", self.root / "work/demo")
        # Installed: zam and zamcfg on PATH are those of /usr/local/bin.
        self.bin = self.place["/usr/local/bin"]
        for program in ("zam", "zamcfg"):
            shutil.copy(build / program, self.bin / program)
        self.installed = self.bin / "zam"
        self.run_checked([str(build / "zamcfg"), "set", str(self.installed), "gt_version=2",
                          "ascii_path=C:\\BBS\\NEW.TXT", "ansi_path=C:\\BBS\\NEW.ANS"])
        self.cwd = self.root / "work"
        self.env = {"PATH": f"{self.bin}:/usr/bin:/bin", "HOME": str(self.root / "work"),
                    "LANG": "C.UTF-8", "TZ": os.environ.get("TZ", "UTC")}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]

    def run_checked(self, argv):
        done = subprocess.run(argv, capture_output=True, text=True)
        if done.returncode != 0:
            raise Failure(f"{' '.join(argv)}: exit {done.returncode}: {done.stderr}")

    def moved(self, text):
        for place, folder in self.place.items():
            text = text.replace(place, str(folder))
        return text

    def shell(self, command, where):
        done = subprocess.run(["bash", "-o", "pipefail", "-c", command], cwd=self.cwd,
                              env=self.env, capture_output=True, text=True, timeout=60,
                              stdin=subprocess.DEVNULL)
        return done.returncode, done.stdout, done.stderr

    def show(self, program):
        done = subprocess.run([str(self.bin / "zamcfg"), "show", program], capture_output=True,
                              text=True, cwd=self.cwd)
        if done.returncode != 0:
            raise Failure(f"zamcfg show {program}: {done.stderr}")
        return dict(line.split("=", 1) for line in done.stdout.splitlines() if "=" in line)


def words_of(command):
    try:
        return shlex.split(command, comments=False)
    except ValueError:
        return command.split()


def program_of(words):
    """The program a command line starts, past its variables, env -i and faketime DATE."""
    rest = list(words)
    while rest:
        if re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", rest[0]) or rest[0] in ("env", "-i"):
            rest.pop(0)
        elif rest[0] == "faketime":
            del rest[:2]
        else:
            return rest[0]
    return None


def outputs_named(words):
    """The host paths a zam command line asks for as renditions (not standard output)."""
    found = []
    for option, value in zip(words, words[1:]):
        if option in ("--utf8", "--utf8-ascii", "--html", "--json", "--png") and value != "-":
            found.append(value)
    return found


def host_path(machine, path):
    """A path the examples give (a host path, or a DOS path on drive C: of /srv/bbs)."""
    if re.match(r"^[A-Za-z]:\\", path):
        return machine.place["/srv/bbs"] / path[3:].replace("\\", "/")
    path = pathlib.Path(path)
    return path if path.is_absolute() else machine.cwd / path


def check_commands(machine, where, text):
    said = []
    commands = commands_of(text)
    for raw in commands:
        cron = bool(CRON.match(raw))
        command = CRON.sub("", raw)
        if cron and not re.search(r"/zam -q( |$)", command):
            raise Failure(f"{where}: a crontab line without -q: {raw}")
        if "faketime" in command and "env -i" in command and \
                command.index("faketime") < command.index("env -i"):
            raise Failure(f"{where}: env -i after faketime clears its LD_PRELOAD: {raw}")
        if re.search(r"(^|\| *)(\S+=\S+ )*zam CONFIG$", command) and "|" not in command:
            said.append(f"left out (the editor in a terminal): {raw}")
            continue
        if "faketime" in command and (shutil.which("faketime") is None or
                                      os.environ.get("ZAM_SANITIZED")):
            said.append(f"left out (no faketime, or a sanitizer's runtime): {raw}")
            continue
        moved = machine.moved(command)
        outside = [w for w in re.findall(r"(?:^|[\s'\"=>])(/[^\s'\"]*)", moved)
                   if not w.startswith((str(machine.root), "/dev/null"))]
        if outside:
            raise Failure(f"{where}: names a path this test has no stand-in for, {outside[0]}: "
                          f"{raw}")
        # A pager would wait for a person; what it shows is checked in tmux elsewhere.
        moved = re.sub(r"\| *less( -[A-Za-z]+)*$", "| cat", moved)
        words = words_of(moved)
        program = program_of(words)
        before = {}
        if words[:1] and words[0].endswith("zamcfg") and "--from" in words:
            target = words[2]
            before[target] = pathlib.Path(host_path(machine, target)).read_bytes()
        status, out, err = machine.shell(moved, where)
        if status != 0:
            raise Failure(f"{where}: exit {status}: {raw}\n{err}{out}")
        # What a zamcfg set stored.
        if words[:2] and words[0].endswith("zamcfg") and words[1] == "set" and \
                "--from" not in words:
            stored = machine.show(str(host_path(machine, words[2])))
            for pair in words[3:]:
                name, value = pair.split("=", 1)
                got = stored.get(name)
                same = got is not None and (got.upper() == value.upper() if name.endswith("_path")
                                            else got == value)
                if not same:
                    raise Failure(f"{where}: {name} is {got!r} after: {raw}")
        for target, old in before.items():
            if pathlib.Path(host_path(machine, target)).read_bytes() != old:
                raise Failure(f"{where}: the settings put back changed the program file: {raw}")
        # What a zam run wrote.
        if program and pathlib.Path(program).name == "zam" and "CONFIG" not in words and \
                "--dry-run" not in words and "|" not in words:
            log = re.search(r">>\s*(\S+)", moved)
            lines = err.splitlines()
            if log:
                lines = pathlib.Path(log.group(1)).read_text(errors="replace").splitlines()
            summary = [line for line in lines if SUMMARY.match(line)]
            if not summary:
                raise Failure(f"{where}: no summary line from: {raw}\n{err}")
            code, rest = SUMMARY.match(summary[-1]).groups()
            if code != "0":
                raise Failure(f"{where}: the run ended with: {summary[-1]}")
            named = re.search(r"bulletins written: ([^;]*)", rest)
            paths = outputs_named(words) + ([p.strip() for p in named.group(1).split(",")]
                                            if named else [])
            for path in paths:
                host = host_path(machine, path)
                if not host.is_file() or host.stat().st_size == 0:
                    raise Failure(f"{where}: {path} was not written by: {raw}")
            faked = re.search(r"faketime '(\d{4}-\d\d-\d\d)", command)
            if faked and not summary[-1].startswith(f"zam: {faked.group(1)} "):
                raise Failure(f"{where}: not dated {faked.group(1)}: {summary[-1]}")
        said.append(f"ran: {raw}")
    return said


def check_sample(machine, where, text):
    """The summary-line samples against what zam prints."""
    said = []
    board = machine.place["/srv/bbs"]
    for line in text.split("\n"):
        match = SUMMARY.match(line)
        if not match:
            continue
        code, rest = match.groups()
        if code == "0":
            shape = re.sub(r"\d+", "N", rest)
            env = dict(machine.env, ZAM_DRIVE_C=str(board), GTPATH="C:\\GT")
            done = subprocess.run([str(machine.installed), "-q"], env=env, capture_output=True,
                                  text=True, cwd=machine.cwd)
            real = [SUMMARY.match(l) for l in done.stderr.splitlines() if SUMMARY.match(l)]
            if not real or re.sub(r"\d+", "N", real[-1].group(2)) != shape:
                raise Failure(f"{where}: the sample {line!r} is not what a run prints: "
                              f"{done.stderr}")
        elif code == "1":
            program = machine.root / "sample-zam"
            shutil.copy(machine.installed, program)
            subprocess.run([str(machine.bin / "zamcfg"), "set", str(program), "gt_version=1"],
                           check=True, capture_output=True)
            env = dict(machine.env, ZAM_DRIVE_C=str(board), GTPATH="C:\\GT")
            done = subprocess.run([str(program), "-q"], env=env, capture_output=True, text=True,
                                  cwd=machine.cwd)
            real = [SUMMARY.match(l) for l in done.stderr.splitlines() if SUMMARY.match(l)]
            if not real or real[-1].groups() != (code, rest):
                raise Failure(f"{where}: the sample {line!r} is not what a run prints: "
                              f"{done.stderr}")
        else:
            said.append(f"left out (no board here ends with exit code {code}): {line}")
            continue
        said.append(f"sample matches a real run: {line}")
    return said


def main():
    source, build = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    documents = [("README", readme_blocks(source / "README.md"))]
    for page in ("zam.1", "zamcfg.1"):
        documents.append((page, man_blocks(source / "man" / page)))
    failures, ran = [], 0
    for name, blocks in documents:
        machine = Machine(source, build)
        try:
            for where, text in blocks:
                kind = kind_of(text)
                try:
                    if kind == "commands":
                        for line in check_commands(machine, where, text):
                            print(f"{where}: {line}")
                            ran += line.startswith("ran:")
                    elif kind == "sample":
                        for line in check_sample(machine, where, text):
                            print(f"{where}: {line}")
                except Failure as failure:
                    failures.append(str(failure))
        finally:
            shutil.rmtree(machine.root, ignore_errors=True)
    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    if not ran:
        print("FAIL: no example was run", file=sys.stderr)
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
