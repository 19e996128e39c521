// How a SafeWriter puts its file in place: the one decision, from the facts.
#pragma once

namespace zam::platform {

// What a SafeWriter found out about its target and the replacement it made.
struct ReplaceFacts {
  bool target_exists = false;
  bool special = false;           // a FIFO or a device, which takes bytes as they come
  unsigned links = 1;             // hard links to the target
  bool replacement_made = false;  // a new file could be made in the directory
  bool identity_kept = true;      // it took the target's owner, group and mode
  bool attributes_kept = true;    // and its extended attributes
  bool rewrite_in_place = false;  // SafeWriterOptions::rewrite_in_place
};

enum class WriteRoute {
  replace,   // the new file is renamed over the target
  in_place,  // the target is truncated and written
  direct,    // a FIFO or a device is written as it is
  refuse,    // neither can be done without losing something
};

// Pure: a FIFO or a device is written directly.  Otherwise the replacement
// is used unless it would lose something of the target, its owner, group,
// mode bits or attributes, or split its hard links, or cannot be made at all
// (a directory we cannot write).  Then the target is rewritten in place,
// when allowed; else the write is refused.
WriteRoute choose_write_route(const ReplaceFacts& facts);

}  // namespace zam::platform
