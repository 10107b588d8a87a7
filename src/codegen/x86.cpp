#include "codegen/x86.h"

#include <cstdio>

namespace terevox::codegen {

namespace {

constexpr uint8_t kEsPrefix = 0x26;

// One row per Op: its opcode, whether it addresses [di+disp] (a ModRM byte
// and a displacement after the opcode), the bytes of its immediate, and its
// text in masm, nasm and gas up to the operands ("%s" the address, "%s" the
// value: an address comes first).
struct OpInfo {
  Op op;
  uint8_t opcode;
  bool addresses;
  int immediate;
  const char* text[3];
};

constexpr OpInfo kOps[] = {
    {Op::kStoreByte, 0xC6, true, 1, {"mov byte ptr es:[%s], %s", "mov byte [es:%s], %s", "mov byte ptr es:[%s], %s"}},
    {Op::kStoreWord, 0xC7, true, 2, {"mov word ptr es:[%s], %s", "mov word [es:%s], %s", "mov word ptr es:[%s], %s"}},
    {Op::kMovDx, 0xBA, false, 2, {"mov dx, %s", "mov dx, %s", "mov dx, %s"}},
    {Op::kMovAx, 0xB8, false, 2, {"mov ax, %s", "mov ax, %s", "mov ax, %s"}},
    {Op::kOutDxAx, 0xEF, false, 0, {"out dx, ax", "out dx, ax", "out dx, ax"}},
    {Op::kRet, 0xC3, false, 0, {"ret", "ret", "ret"}},
};

const OpInfo& InfoOf(Op op) { return kOps[static_cast<size_t>(op)]; }

// The displacement's bytes: none for 0, one when it fits a signed byte.
int DispBytes(uint16_t disp) { return disp == 0 ? 0 : disp <= 0x7F ? 1 : 2; }

// masm and nasm: 0FFh, 07h (a 0 before a leading letter); gas: 0xFF.
std::string Hex(unsigned value, int digits, Dialect dialect) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  if (dialect == Dialect::kGas) return std::string("0x") + text;
  return (text[0] > '9' ? "0" : "") + std::string(text) + "h";
}

}  // namespace

int EncodedSize(const Instruction& in) {
  const OpInfo& info = InfoOf(in.op);
  return (info.addresses ? 3 + DispBytes(in.disp) : 1) + info.immediate;
}

void Encode(const Instruction& in, std::vector<uint8_t>& out) {
  const OpInfo& info = InfoOf(in.op);
  if (info.addresses) out.push_back(kEsPrefix);
  out.push_back(info.opcode);
  if (info.addresses) {
    // ModRM: [di] (mod 00, r/m 101), [di+disp8] (01), [di+disp16] (10).
    const int disp = DispBytes(in.disp);
    out.push_back(static_cast<uint8_t>((disp << 6) | 0x05));
    for (int i = 0; i < disp; ++i) out.push_back(static_cast<uint8_t>(in.disp >> (8 * i)));
  }
  for (int i = 0; i < info.immediate; ++i) out.push_back(static_cast<uint8_t>(in.value >> (8 * i)));
}

std::string Text(const Instruction& in, Dialect dialect) {
  const OpInfo& info = InfoOf(in.op);
  const char* form = info.text[static_cast<size_t>(dialect)];
  const std::string value = Hex(in.value, 2 * info.immediate, dialect);
  std::string address;
  if (info.addresses) address = in.disp == 0 ? "di" : "di+" + std::to_string(in.disp);
  char text[96];
  if (info.addresses) std::snprintf(text, sizeof text, form, address.c_str(), value.c_str());
  else std::snprintf(text, sizeof text, form, value.c_str());
  return text;
}

}  // namespace terevox::codegen
