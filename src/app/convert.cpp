#include "app/terevox.h"

namespace terevox {

void Terevox::StartConverting() {}
void Terevox::ShowStatus(int8_t) {}
void Terevox::ShowOutputFileSize() {}

}  // namespace terevox
