// The kinds of output of a run, and the one table of the renditions: what
// the command line, the usage, the messages, the opening of the files and
// the writing all take them from.  A rendition is added as one row of the
// table, with its writer's file; a kind, path or row left out fails to build.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "bulletin/run_request.h"

namespace zam::bulletin {

// The two bulletins, then the renditions in the order of their options.
// kinds_end is no kind: it counts them.
enum class BulletinKind { ascii, ansi, utf8, utf8_ascii, html, json, png, kinds_end };

inline constexpr std::size_t rendition_count = static_cast<std::size_t>(BulletinKind::kinds_end) -
                                               static_cast<std::size_t>(BulletinKind::utf8);

// How messages name it: "ASCII bulletin", "UTF-8 bulletin", "web page", ...
const char* kind_name(BulletinKind kind);

struct Rendition;
struct RenditionInput;
// Makes the rendition from input and writes it to rendition.file: sets
// rendition.written, or leaves the file's failure_message() to say why not.
using RenditionWriter = void (*)(Rendition& rendition, const RenditionInput& input);
// The last part of a rendition whose writer leaves it uncommitted: made from
// input on the other thread while the writer works, and written after.
using RenditionTail = std::string (*)(const RenditionInput& input);

struct RenditionKind {
  BulletinKind kind = BulletinKind::kinds_end;
  std::string RenditionPaths::*path = nullptr;  // where the command line puts its PATH
  std::string_view option = {};                 // "--utf8"
  // Its line of --help, after the option and PATH; "{manual}" stands for
  // where the system's manual is.
  std::string_view help = {};
  const char* name = nullptr;  // kind_name
  // What it is made from: the ANSI or the ASCII bulletin's bytes, kept
  // whole for it, and the list.
  bool from_ansi = false;
  bool from_ascii = false;
  bool from_list = false;
  // Made on a second thread while the run's own thread makes the others:
  // those drawn from the ANSI bulletin's screen, most of the work, and as
  // much of the rest as lets both threads end together.
  bool second_thread = false;
  RenditionWriter write = nullptr;
  RenditionTail tail = nullptr;  // null: write commits the whole rendition
  // Whether this build can make it at all (null: every build), and why not.
  bool (*supported)() = nullptr;
  std::string_view unsupported = {};
};

// The renditions, in the order of their kinds.
const std::array<RenditionKind, rendition_count>& rendition_kinds();
// The row of a rendition's kind (not ascii or ansi).
const RenditionKind& rendition_kind(BulletinKind kind);

}  // namespace zam::bulletin
