// The few 8086 instructions a compiled sprite is made of, as one table:
// for each, its encoding (so that a routine knows its size without an
// assembler) and how masm, nasm and gas (.intel_syntax noprefix) write it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace terevox::codegen {

// The assembler a routine is written for; the classic syntax writes masm's.
enum class Dialect : uint8_t { kMasm, kNasm, kGas };

enum class Op : uint8_t {
  kStoreByte,  // mov byte [es:di+disp], imm8
  kStoreWord,  // mov word [es:di+disp], imm16
  kMovDx,      // mov dx, imm16
  kMovAx,      // mov ax, imm16
  kOutDxAx,    // out dx, ax
  kRet,        // ret (near)
};

struct Instruction {
  Op op = Op::kRet;
  uint16_t disp = 0;   // stores: the offset from DI, modulo 64 KiB
  uint16_t value = 0;  // the immediate
  bool stores() const { return op == Op::kStoreByte || op == Op::kStoreWord; }
};

// The instruction's bytes as an assembler picks them (the shortest
// displacement that holds `disp`).
void Encode(const Instruction& instruction, std::vector<uint8_t>& out);
int EncodedSize(const Instruction& instruction);
// The instruction as `dialect` writes it, without indent or line end.
std::string Text(const Instruction& instruction, Dialect dialect);

}  // namespace terevox::codegen
