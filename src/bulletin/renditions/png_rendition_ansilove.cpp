#include <ansilove.h>

#include "bulletin/renditions/canonical_ansi.h"
#include "bulletin/renditions/png_rendition.h"
#include "platform/process/shared_library.h"

namespace zam::bulletin {

namespace {

// libansilove, with everything it needs (libgd and its image formats, some
// fifty libraries), is loaded only by a run that draws a picture: linked in,
// it would be loaded at every start, which would take longer than a whole
// run that draws none.
struct Ansilove {
  platform::SharedLibrary library;
  int (*init)(ansilove_ctx*, ansilove_options*) = nullptr;
  int (*ansi)(ansilove_ctx*, ansilove_options*) = nullptr;
  char* (*error)(ansilove_ctx*) = nullptr;
  int (*clean)(ansilove_ctx*) = nullptr;
  std::string failure;  // why it cannot be used; "" when it can
};

template <typename Function>
bool find(Ansilove& lib, Function& function, const char* name) {
  function = reinterpret_cast<Function>(lib.library.symbol(name));
  if (function == nullptr && lib.failure.empty()) {
    lib.failure = "cannot use " ZAM_ANSILOVE_SONAME ": " + lib.library.error();
  }
  return function != nullptr;
}

Ansilove& ansilove() {
  static Ansilove lib;
  static bool loaded = false;
  if (!loaded) {
    loaded = true;
    if (!lib.library.open(ZAM_ANSILOVE_SONAME)) {
      lib.failure = "cannot load libansilove: " + lib.library.error();
    } else {
      find(lib, lib.init, "ansilove_init") && find(lib, lib.ansi, "ansilove_ansi") &&
          find(lib, lib.error, "ansilove_error") && find(lib, lib.clean, "ansilove_clean");
    }
  }
  return lib;
}

}  // namespace

bool png_supported() {
  return true;
}

PngPicture png_rendition(const CellGrid& grid) {
  PngPicture picture;
  Ansilove& lib = ansilove();
  if (!lib.failure.empty()) {
    picture.error = lib.failure;
    return picture;
  }
  std::string stream = canonical_ansi(grid);
  ansilove_ctx ctx{};
  ansilove_options options{};
  if (lib.init(&ctx, &options) != 0) {
    picture.error = "libansilove: cannot start";
    return picture;
  }
  // ansilove_clean unmaps the input unless it still holds what ansilove_init
  // put there: ours is a string, not a mapped file.
  std::uint8_t* const unmapped = ctx.buffer;
  ctx.buffer = reinterpret_cast<std::uint8_t*>(stream.data());
  ctx.length = stream.size();
  options.columns = 80;
  options.font = ANSILOVE_FONT_CP437;
  options.bits = 8;
  // Blink stays blink, as on the terminal: no bright backgrounds.
  options.icecolors = false;
  if (lib.ansi(&ctx, &options) != 0 || ctx.png.buffer == nullptr || ctx.png.length <= 0) {
    const char* reason = lib.error(&ctx);
    picture.error = std::string("libansilove: ") + (reason != nullptr ? reason : "cannot draw");
  } else {
    picture.bytes.assign(reinterpret_cast<const char*>(ctx.png.buffer),
                         static_cast<std::size_t>(ctx.png.length));
    picture.ok = true;
  }
  ctx.buffer = unmapped;
  lib.clean(&ctx);
  return picture;
}

}  // namespace zam::bulletin
