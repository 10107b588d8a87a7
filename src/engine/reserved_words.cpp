#include "engine/reserved_words.h"

namespace terevox {

// x86 registers and size words that nasm refuses as a label, whatever the
// case; instruction names it takes ("mov:" is a label).
constexpr const char* const kNasmWords[] = {
    "al", "ah", "ax", "eax", "rax", "bl", "bh", "bx", "ebx", "rbx", "cl", "ch", "cx", "ecx", "rcx",
    "dl", "dh", "dx", "edx", "rdx", "si", "esi", "rsi", "sil", "di", "edi", "rdi", "dil", "sp", "esp",
    "rsp", "spl", "bp", "ebp", "rbp", "bpl", "cs", "ds", "es", "fs", "gs", "ss", "byte", "word",
    "dword", "qword", "tword", "oword", "yword", "zword", "far", "near", "short", "strict", "to", "abs",
    "rel", "nosplit", "seg", "wrt", "times", "?", nullptr};
constexpr NumberedNames kNasmFamilies[] = {
    {"r", 8, 15, ",b,w,d"}, {"xmm", 0, 31, ""}, {"ymm", 0, 31, ""}, {"zmm", 0, 31, ""}, {"mm", 0, 7, ""},
    {"st", 0, 7, ""},         {"k", 0, 7, ""},    {"cr", 0, 15, ""},  {"dr", 0, 15, ""},  {"tr", 0, 7, ""},
    {"bnd", 0, 3, ""},        {nullptr, 0, 0, nullptr}};

// MASM's registers, data and type words and operators. Its instruction
// names are reserved too; there is no MASM here to list them against.
constexpr const char* const kMasmWords[] = {
    "al", "ah", "ax", "eax", "bl", "bh", "bx", "ebx", "cl", "ch", "cx", "ecx", "dl", "dh", "dx", "edx",
    "si", "esi", "di", "edi", "sp", "esp", "bp", "ebp", "cs", "ds", "es", "fs", "gs", "ss", "st",
    "byte", "sbyte", "word", "sword", "dword", "sdword", "fword", "qword", "tbyte", "real4", "real8",
    "real10", "db", "dw", "dd", "df", "dq", "dt", "label", "ptr", "offset", "seg", "segment", "ends",
    "proc", "endp", "end", "equ", "org", "assume", "type", "this", "short", "near", "far", "dup", "and",
    "or", "xor", "not", "shl", "shr", "mod", "eq", "ne", "lt", "le", "gt", "ge", "high", "low", "size",
    "length", "sizeof", "lengthof", "include", "public", "extrn", "extern", "comm", "name", "title",
    "page", "struc", "struct", "union", "record", "macro", "endm", "rept", "irp", "irpc", "if", "else",
    "endif", "even", "align", "$", "?", nullptr};
constexpr NumberedNames kMasmFamilies[] = {
    {"cr", 0, 4, ""}, {"dr", 0, 7, ""}, {"tr", 3, 7, ""}, {"mm", 0, 7, ""}, {"xmm", 0, 15, ""},
    {nullptr, 0, 0, nullptr}};

// GNU as takes any name of its characters as a symbol.
constexpr const char* const kGasWords[] = {nullptr};

// The 6502's registers and instructions (ca65's default processor).
constexpr const char* const kCa65Words[] = {
    "a",   "x",   "y",   "adc", "and", "asl", "bcc", "bcs", "beq", "bit", "bmi", "bne", "bpl", "brk",
    "bvc", "bvs", "clc", "cld", "cli", "clv", "cmp", "cpx", "cpy", "dec", "dex", "dey", "eor", "inc",
    "inx", "iny", "jmp", "jsr", "lda", "ldx", "ldy", "lsr", "nop", "ora", "pha", "php", "pla", "plp",
    "rol", "ror", "rti", "rts", "sbc", "sec", "sed", "sei", "sta", "stx", "sty", "tax", "tay", "tsx",
    "txa", "txs", "tya", nullptr};

// C's keywords (up to C23) and the one object-like macro of <stddef.h>.
constexpr const char* const kCWords[] = {
    "alignas", "alignof", "auto", "bool", "break", "case", "char", "const", "constexpr", "continue",
    "default", "do", "double", "else", "enum", "extern", "false", "float", "for", "goto", "if", "inline",
    "int", "long", "nullptr", "register", "restrict", "return", "short", "signed", "sizeof", "static",
    "static_assert", "struct", "switch", "thread_local", "true", "typedef", "typeof", "typeof_unqual",
    "union", "unsigned", "void", "volatile", "while", "_Alignas", "_Alignof", "_Atomic", "_BitInt",
    "_Bool", "_Complex", "_Decimal128", "_Decimal32", "_Decimal64", "_Generic", "_Imaginary", "_Noreturn",
    "_Static_assert", "_Thread_local", "NULL", nullptr};

}  // namespace terevox
