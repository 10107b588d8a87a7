#include "app/terevox.h"

namespace terevox {

void Terevox::ModeShow(int8_t) {}
void Terevox::ModeControl() {}
void Terevox::TypeShow(int8_t) {}
void Terevox::TypeControl() {}
void Terevox::RemarkShow(int8_t) {}
void Terevox::RemarksControl() {}
void Terevox::SettingShow(int8_t) {}
void Terevox::SetSettings(int8_t, int16_t) {}
void Terevox::SettingControl() {}
void Terevox::GetLabelName() {}

}  // namespace terevox
