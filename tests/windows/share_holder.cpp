// Holds a file open as another program would, for the tests of a bulletin
// that a caller on another node is reading:
//   share_holder FILE SHARING MS
// opens FILE for reading, sharing reading ("r") or reading and writing
// ("rw") but never deletion, writes "held" to standard output once it has it,
// keeps it for MS milliseconds and ends.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: share_holder FILE r|rw MS\n", stderr);
    return 2;
  }
  const std::string sharing = argv[2];
  const DWORD share = sharing == "rw" ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
  const HANDLE file = CreateFileA(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "share_holder: cannot open %s: error %lu\n", argv[1], GetLastError());
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  Sleep(static_cast<DWORD>(std::atol(argv[3])));
  CloseHandle(file);
  return 0;
}
