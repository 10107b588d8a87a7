// The 16-bit x86 machine of tests/support/x86_emulator.py for C++ tests:
// runs one near routine of a flat nasm binary and gives back the registers,
// the counts and the port writes it printed (the script's header says what
// each argument does). A test asks Available() first and skips without it.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace terevox::testing_support {

struct EmulatorRun {
  bool returned = false;                     // the routine came back with ret
  std::map<std::string, long> values;        // ax .. flags, ip, instructions, stores, stack_writes
  std::vector<std::array<long, 3>> outs;     // port, value, size, in order
  std::string log;                           // the script's messages when it failed
  long operator[](const std::string& name) const {
    const auto it = values.find(name);
    return it == values.end() ? -1 : it->second;
  }
};

class X86Emulator {
 public:
  static std::string Script() { return std::string(TEREVOX_SOURCE_DIR) + "/tests/support/x86_emulator.py"; }
  static bool Available() { return std::system(("python3 " + Script() + " --check").c_str()) == 0; }

  // `args` after "run": the code file first, then options such as
  // "--set=es=0x2000" or "--dump=0x2000:0:64000=FILE"; `log_dir` holds the
  // script's messages.
  static EmulatorRun Run(const std::vector<std::string>& args, const std::string& log_dir) {
    std::string cmd = "python3 '" + Script() + "' run";
    for (const std::string& a : args) cmd += " '" + a + "'";
    const std::string err = log_dir + "/x86_emulator.log";
    cmd += " 2>'" + err + "'";
    EmulatorRun run;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (pipe == nullptr) return run;
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    run.returned = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::istringstream lines(out);
    for (std::string name; lines >> name;) {
      if (name == "out") {
        std::array<long, 3> w{};
        lines >> w[0] >> w[1] >> w[2];
        run.outs.push_back(w);
      } else {
        lines >> run.values[name];
      }
    }
    if (FILE* f = std::fopen(err.c_str(), "r")) {
      for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) run.log.append(buffer, n);
      std::fclose(f);
    }
    std::remove(err.c_str());
    return run;
  }
};

}  // namespace terevox::testing_support
