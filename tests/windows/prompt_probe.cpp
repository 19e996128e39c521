// Stands in for cmd.exe in the editor walk.  Wine sets COMSPEC from its own
// settings whatever the caller's environment says, and its cmd.exe sets
// PROMPT afresh as it starts, so neither can show what zam.exe hands over.
//   prompt_probe PROGRAM ARG...  runs PROGRAM with COMSPEC naming this probe
//                                and ends with its exit code;
//   prompt_probe                 (as COMSPEC) writes the PROMPT it inherited
//                                to the file named by ZAM_PROMPT_PROBE_FILE.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int record_prompt() {
  const char* file = std::getenv("ZAM_PROMPT_PROBE_FILE");
  const char* prompt = std::getenv("PROMPT");
  if (file == nullptr) {
    return 2;
  }
  std::FILE* out = std::fopen(file, "wb");
  if (out == nullptr) {
    return 3;
  }
  std::fputs(prompt == nullptr ? "(unset)" : prompt, out);
  return std::fclose(out) == 0 ? 0 : 3;
}

int run_with_probe_as_comspec(int argc, char** argv) {
  char self[MAX_PATH];
  if (GetModuleFileNameA(nullptr, self, MAX_PATH) == 0 ||
      SetEnvironmentVariableA("COMSPEC", self) == 0) {
    return 125;
  }
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    command_line += (i > 1 ? " \"" : "\"") + std::string(argv[i]) + "\"";
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &child) == 0) {
    return 126;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  return static_cast<int>(code);
}

}  // namespace

int main(int argc, char** argv) {
  return argc > 1 ? run_with_probe_as_comspec(argc, argv) : record_prompt();
}
