// Path resolution on POSIX: each symbolic link read and judged in turn.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <vector>

#include "platform/files/path_resolution.h"
#include "platform/files/private/link_rule.h"
#include "platform/files/system_error_text.h"
#include "platform/process/user_name.h"

namespace zam::platform {
namespace {

// Symbolic-link hops followed before giving up, as the kernel does (ELOOP).
constexpr int max_link_hops = 40;

std::vector<std::string> path_components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string::npos) {
      slash = path.size();
    }
    if (slash > at) {
      parts.push_back(path.substr(at, slash - at));
    }
    at = slash + 1;
  }
  return parts;
}

std::string refused_link_text(const std::string& link, unsigned link_uid, unsigned dir_uid) {
  return link + ": symbolic link not followed: it belongs to uid " + std::to_string(link_uid) +
         ", in a sticky world-writable directory of uid " + std::to_string(dir_uid) +
         ", and we are uid " + std::to_string(static_cast<unsigned>(geteuid()));
}

// Whether path is the fd folder of this process in /proc, whose entries are
// our descriptors: what they point at is no path to replace (a pipe, or a
// log opened for us to append to).
bool is_own_descriptor_folder(const std::string& path) {
  const std::string own = "/proc/" + std::to_string(getpid());
  if (path == own + "/fd") {
    return true;
  }
  const std::string task = own + "/task/";
  return path.starts_with(task) && path.ends_with("/fd") && path.size() > task.size() + 3 &&
         path.find('/', task.size()) == path.size() - 3;
}

std::string user_text(unsigned uid) {
  std::string text = "uid " + std::to_string(uid);
  const std::optional<std::string> name = user_name(uid);
  return name ? "user " + *name + " (" + text + ")" : text;
}

std::string untrusted_link_text(const std::string& link, unsigned link_uid) {
  return link + ": symbolic link not followed: it belongs to " + user_text(link_uid) +
         ", and we run as root, with more rights than its owner, who could point it at any "
         "file for us to replace; run zam as that user";
}

}  // namespace

bool resolve_path(const std::string& path, std::string& resolved, std::string& error) {
  std::vector<std::string> todo = path_components(path);
  std::reverse(todo.begin(), todo.end());  // the next component is at the back
  // What is resolved so far, never ending with a slash: "" stands for the
  // root when rooted, else for the current directory.
  bool rooted = !path.empty() && path.front() == '/';
  std::string done;
  int hops = 0;
  while (!todo.empty()) {
    const std::string part = todo.back();
    todo.pop_back();
    if (part == ".") {
      continue;
    }
    const std::string next = done.empty() && !rooted ? part : done + "/" + part;
    if (is_own_descriptor_folder(done)) {
      if (!todo.empty()) {
        error = system_error_text(path, ENOTDIR);
        return false;
      }
      resolved = next;
      return true;
    }
    struct stat st {};
    if (lstat(next.c_str(), &st) != 0) {
      const int err = errno;
      if (err == ENOENT && todo.empty()) {
        resolved = next;  // the file to create
        return true;
      }
      // A missing directory is named whole, up to the file's own name.
      std::string named = next;
      for (std::size_t i = todo.size(); err == ENOENT && i > 1; --i) {
        named += "/" + todo[i - 1];
      }
      error = system_error_text(named, err);
      return false;
    }
    if (!S_ISLNK(st.st_mode)) {
      done = next;
      continue;
    }
    if (++hops > max_link_hops) {
      error = system_error_text(path, ELOOP);
      return false;
    }
    struct stat dir {};
    const std::string directory = !done.empty() ? done : rooted ? "/" : ".";
    if (stat(directory.c_str(), &dir) != 0) {
      error = system_error_text(directory, errno);
      return false;
    }
    const LinkPlace place{.link_uid = st.st_uid,
                          .directory_uid = dir.st_uid,
                          .directory_mode = dir.st_mode,
                          .our_uid = geteuid()};
    if (!may_follow_link(place)) {
      error = refused_link_text(next, st.st_uid, dir.st_uid);
      return false;
    }
    if (!link_owner_trusted(st.st_uid, geteuid())) {
      error = untrusted_link_text(next, st.st_uid);
      return false;
    }
    std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1);
    const ssize_t n = readlink(next.c_str(), target.data(), target.size() - 1);
    if (n < 0) {
      error = system_error_text(next, errno);
      return false;
    }
    const std::string link(target.data(), static_cast<std::size_t>(n));
    std::vector<std::string> more = path_components(link);
    todo.insert(todo.end(), more.rbegin(), more.rend());
    if (!link.empty() && link.front() == '/') {
      done.clear();
      rooted = true;
    }
  }
  resolved = !done.empty() ? done : rooted ? "/" : ".";
  return true;
}

}  // namespace zam::platform
