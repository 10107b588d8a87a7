#include "app/terevox.h"

namespace terevox {

void Terevox::OpenInputfileWin() {}
void Terevox::OpenOutputfileWin() {}
bool Terevox::GetInputFile() { return false; }
bool Terevox::GetOutputFile() { return false; }

}  // namespace terevox
