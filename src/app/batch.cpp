#include "app/batch.h"

#include <cstdio>

namespace terevox {

int RunBatch(int, char**) {
  std::fputs("terevox: the command line is not built yet\n", stderr);
  return 2;
}

}  // namespace terevox
