// The route a SafeWriter takes, the same on every system.
#include "platform/files/safe_writer.h"

#include <cerrno>

#include "platform/files/path_resolution.h"
#include "platform/files/private/write_route.h"
#include "platform/files/private/writer_system.h"
#include "platform/files/system_error_text.h"
#include "platform/process/signals.h"

namespace zam::platform {
namespace {

WriterSystemMaker& substitute_maker() {
  static WriterSystemMaker make;
  return make;
}

}  // namespace

void set_writer_system_maker(WriterSystemMaker make) {
  substitute_maker() = std::move(make);
}

SafeWriter::SafeWriter() = default;

SafeWriter::~SafeWriter() {
  abort();
}

bool SafeWriter::open(const std::string& target_host_path, SafeWriterOptions options) {
  abort();
  error_.clear();
  notice_.clear();
  would_lose_ = false;
  written_ = 0;
  route_ = WriteRoute::replace;
  if (!resolve_path(target_host_path, target_, error_)) {
    return false;
  }
  durable_ = options.durable;
  system_ = substitute_maker() ? substitute_maker()(options) : make_writer_system(options);
  ReplaceFacts facts{.rewrite_in_place = options.rewrite_in_place};
  if (!system_->examine(target_, facts, error_)) {
    system_->abort();
    return false;
  }
  // The reason a replacement could not be made, kept in case it is needed.
  std::string why;
  if (!facts.special) {
    system_->make_replacement(facts, why);
  }
  route_ = choose_write_route(facts);
  switch (route_) {
    case WriteRoute::replace:
      open_ = true;
      return true;
    case WriteRoute::direct:
      open_ = system_->open_direct(error_);
      break;
    case WriteRoute::in_place:
    case WriteRoute::refuse:
      // The replacement is not used: it goes, and nothing of it stays.
      if (facts.replacement_made) {
        why = target_ +
              ": a new file here would not keep its owner, group, mode, links or attributes";
      }
      system_->discard_replacement();
      open_ = route_ == WriteRoute::in_place && system_->open_in_place(error_);
      if (!open_ && error_.empty()) {
        error_ = why;
      }
      would_lose_ = route_ == WriteRoute::refuse && facts.target_exists;
      break;
  }
  if (!open_) {
    system_->abort();
  }
  return open_;
}

bool SafeWriter::write(const void* buffer, std::size_t size) {
  if (!open_ || failed()) {
    if (!open_ && error_.empty()) {
      error_ = system_error_text(target_, EBADF);
    }
    return false;
  }
  if (route_ == WriteRoute::in_place) {
    // Held back until commit(), so that the target is whole for as long as
    // possible.
    in_place_text_.append(static_cast<const char*>(buffer), size);
    written_ += size;
    return true;
  }
  if (!system_->write(buffer, size, error_)) {
    return false;
  }
  written_ += size;
  return true;
}

bool SafeWriter::commit() {
  if (!open_) {
    if (error_.empty()) {
      error_ = system_error_text(target_, EBADF);
    }
    return false;
  }
  if (failed()) {
    abort();
    return false;
  }
  bool committed = false;
  switch (route_) {
    case WriteRoute::replace:
      committed = commit_replacement();
      break;
    case WriteRoute::in_place:
      committed = commit_in_place();
      break;
    case WriteRoute::direct:
      committed = system_->close(error_);
      break;
    case WriteRoute::refuse:
      break;
  }
  if (committed) {
    notice_ = system_->notice();
  }
  abort();
  return committed;
}

bool SafeWriter::commit_replacement() {
  // The new text reaches the disk before its name does, and the name before
  // commit() says it is saved: after a power cut, a durable save shows the
  // old file or the new one, whole, and once committed the new one.
  if (!system_->finish_replacement(written_, error_) || (durable_ && !system_->sync_file(error_)) ||
      !system_->put_in_place(error_)) {
    return false;
  }
  if (durable_) {
    system_->sync_directory();
  }
  return true;
}

bool SafeWriter::commit_in_place() {
  // Nothing of the old text is touched until the space for the new text is
  // secured; from the first old byte overwritten until the last, a signal
  // that would end the process waits, so that no kill leaves new text
  // followed by old.
  if (!system_->reserve(in_place_text_, error_)) {
    return false;
  }
  hold_fatal_signals();
  const bool rewritten =
      system_->overwrite(in_place_text_, error_) && system_->finish_rewrite(error_);
  release_fatal_signals();
  in_place_text_.clear();
  in_place_text_.shrink_to_fit();
  return rewritten && system_->sync_file(error_) && system_->close(error_);
}

void SafeWriter::abort() {
  if (system_) {
    system_->abort();
    system_.reset();
  }
  in_place_text_.clear();
  in_place_text_.shrink_to_fit();
  open_ = false;
}

}  // namespace zam::platform
