/*
 * Tells whether a name is reserved in a listing syntax, and lists the reserved names. The data are
 * word tables, families of numbered names and rule functions, grouped into ReservedList entries;
 * kSyntaxWords ties a syntax to its entries and to its case rule. ReservedBy searches the entries
 * in order and returns the first that matches, so their order decides which tool is named.
 * ReservedNames expands the same words and families into a flat list but leaves the rules out, as
 * they describe open sets of names. The tables are constants of static lifetime, so a returned
 * entry stays valid.
 */
#include "engine/reserved_words.h"

#include <cstdio>
#include <cstring>
#include <span>

namespace terevox {

namespace {

// --- nasm, yasm and fasm (--syntax=nasm) ---
// Each word is in the list of the first of nasm, yasm and fasm that refuses
// it as a label (or warns under nasm -w+all), as those tools were asked.

// nasm's registers, size and prefix words, directives, standard macros and
// predefined symbols (all forms with "__?" too).
constexpr const char* const kNasmWords[] = {
    "?", "__?bfloat16?__", "__?BITS?__", "__?DATE?__", "__?DATE_NUM?__", "__?FILE?__", "__?float128h?__",
    "__?float128l?__", "__?float16?__", "__?float32?__", "__?float64?__", "__?float80e?__", "__?float80m?__",
    "__?float8?__", "__?FLOAT?__", "__?FLOAT_ROUND?__", "__?ilog2c?__", "__?ilog2e?__", "__?ilog2f?__",
    "__?ilog2w?__", "__?infinity?__", "__?LINE?__", "__?masm_flat?__", "__?masm_ptr?__", "__?nan?__",
    "__?NASM_MAJOR?__", "__?NASM_MINOR?__", "__?NASM_SUBMINOR?__", "__?NASM_VER?__", "__?PASS?__",
    "__?POSIX_TIME?__", "__?PTR?__", "__?qnan?__", "__?snan?__", "__?TIME?__", "__?TIME_NUM?__",
    "__?UTC_DATE?__", "__?UTC_DATE_NUM?__", "__?UTC_TIME?__", "__?UTC_TIME_NUM?__", "__?utf16?__",
    "__?utf16be?__", "__?utf16le?__", "__?utf32?__", "__?utf32be?__", "__?utf32le?__", "__BITS__", "__DATE__",
    "__DATE_NUM__", "__FILE__", "__float128h__", "__float128l__", "__float16__", "__float32__", "__float64__",
    "__float80e__", "__float80m__", "__float8__", "__FLOAT__", "__FLOAT_ROUND__", "__ilog2c__", "__ilog2e__",
    "__ilog2f__", "__ilog2w__", "__infinity__", "__LINE__", "__nan__", "__NASM_MAJOR__", "__NASM_MINOR__",
    "__NASM_PATCHLEVEL__", "__NASM_SUBMINOR__", "__NASM_VER__", "__NASM_VERSION_ID__", "__PASS__",
    "__POSIX_TIME__", "__PTR__", "__qnan__", "__snan__", "__TIME__", "__TIME_NUM__", "__UTC_DATE__",
    "__UTC_DATE_NUM__", "__UTC_TIME__", "__UTC_TIME_NUM__", "__utf16__", "__utf16be__", "__utf16le__",
    "__utf32__", "__utf32be__", "__utf32le__", "a16", "abs", "absolute", "ah", "al", "align", "alignb", "asp",
    "at", "ax", "bh", "bits", "bl", "bnd", "bp", "bpl", "bx", "byte", "ch", "cl", "common", "cpu", "cs", "cx",
    "default", "dh", "di", "dil", "dl", "ds", "dword", "dx", "eax", "ebp", "ebx", "ecx", "edi", "edx",
    "endstruc", "es", "esi", "esp", "extern", "far", "float", "fs", "global", "iend", "incbin", "lock",
    "long", "near", "nobnd", "nosplit", "o16", "o32", "org", "osp", "oword", "ptr", "qword", "rax", "rbp",
    "rbx", "rcx", "rdi", "rdx", "rel", "rep", "repe", "repne", "repnz", "repz", "required", "rsi", "rsp",
    "sectalign", "seg", "segr6", "segr7", "short", "si", "sil", "sp", "spl", "ss", "static", "strict",
    "struc", "times", "to", "tword", "use16", "use32", "use64", "useabs", "usebnd", "usenobnd", "userel",
    "wait", "word", "wrt", "xacquire", "xrelease", "yword", "zword", nullptr};
// An entry stands for prefix, number and suffix, both ends of the number range included. The
// suffix list ",b,w,d" begins with a comma, so its first suffix is the empty one: r8, r8b, r8w and
// r8d are all reserved, up to r15d. An entry with "" has just the empty suffix, so xmm31 is
// reserved and xmm31b is not. The entry with the null prefix ends the table and must stay last,
// because the loops over families stop only there.
constexpr NumberedNames kNasmFamilies[] = {
    {"r", 8, 15, ",b,w,d"}, {"xmm", 0, 31, ""}, {"ymm", 0, 31, ""}, {"zmm", 0, 31, ""}, {"mm", 0, 7, ""},
    {"st", 0, 7, ""},       {"k", 0, 7, ""},    {"cr", 0, 15, ""},  {"dr", 0, 15, ""},  {"tr", 0, 7, ""},
    {"bnd", 0, 3, ""},      {"tmm", 0, 7, ""},  {nullptr, 0, 0, nullptr}};

// The instruction names that yasm and fasm refuse and nasm takes; MASM
// keeps them too.
constexpr const char* const kX86Instructions[] = {
    "aaa", "aad", "aam", "aas", "adc", "adcx", "add", "addsubpd", "addsubps", "adox", "aesdec", "aesdeclast",
    "aesenc", "aesenclast", "aesimc", "aeskeygenassist", "and", "andn", "arpl", "bextr", "blcfill", "blci",
    "blcic", "blcmsk", "blcs", "blendpd", "blendps", "blendvpd", "blendvps", "blsfill", "blsi", "blsic",
    "blsmsk", "blsr", "bound", "bsf", "bsr", "bswap", "bt", "btc", "btr", "bts", "bzhi", "call", "cbw", "cdq",
    "clac", "clc", "cld", "clflush", "clgi", "cli", "clts", "cmc", "cmova", "cmovae", "cmovc", "cmovg",
    "cmovge", "cmovl", "cmovle", "cmovna", "cmovnae", "cmovnc", "cmovng", "cmovnge", "cmovnl", "cmovnle",
    "cmovno", "cmovnp", "cmovns", "cmovnz", "cmovo", "cmovp", "cmovpe", "cmovpo", "cmovs", "cmovz", "cmp",
    "cmpeqpd", "cmpeqps", "cmpeqsd", "cmpeqss", "cmplepd", "cmpleps", "cmplesd", "cmpless", "cmpltpd",
    "cmpltps", "cmpltsd", "cmpltss", "cmpneqpd", "cmpneqps", "cmpneqsd", "cmpneqss", "cmpnlepd", "cmpnleps",
    "cmpnlesd", "cmpnless", "cmpnltpd", "cmpnltps", "cmpnltsd", "cmpnltss", "cmpordpd", "cmpordps",
    "cmpordsd", "cmpordss", "cmppd", "cmpps", "cmpsb", "cmpsw", "cmpunordpd", "cmpunordps", "cmpunordsd",
    "cmpunordss", "cmpxchg", "cmpxchg8b", "comisd", "comiss", "cpuid", "crc32", "cvtdq2pd", "cvtdq2ps",
    "cvtpd2dq", "cvtpd2pi", "cvtpi2pd", "cvtpi2ps", "cvtps2dq", "cvtps2pi", "cvtsd2si", "cvtsi2sd",
    "cvtsi2ss", "cvtss2si", "cvttpd2dq", "cvttpd2pi", "cvttps2dq", "cvttps2pi", "cvttsd2si", "cvttss2si",
    "cwd", "cwde", "daa", "das", "db", "dd", "dec", "divpd", "divps", "divsd", "divss", "dq", "dt", "dw",
    "enter", "extractps", "f2xm1", "fabs", "fadd", "faddp", "fbld", "fbstp", "fchs", "fclex", "fcmovb",
    "fcmovbe", "fcmove", "fcmovnb", "fcmovnbe", "fcmovne", "fcmovnu", "fcmovu", "fcom", "fcomi", "fcomip",
    "fcomp", "fcompp", "fcos", "fdecstp", "fdiv", "fdivp", "fdivr", "fdivrp", "femms", "ffree", "ffreep",
    "fiadd", "ficom", "ficomp", "fidiv", "fidivr", "fild", "fimul", "fincstp", "finit", "fist", "fistp",
    "fisttp", "fisub", "fisubr", "fld", "fld1", "fldcw", "fldenv", "fldl2e", "fldl2t", "fldlg2", "fldln2",
    "fldpi", "fldz", "fmul", "fmulp", "fnclex", "fninit", "fnop", "fnsave", "fnstcw", "fnstenv", "fnstsw",
    "fpatan", "fprem", "fprem1", "fptan", "frndint", "frstor", "fsave", "fscale", "fsetpm", "fsin", "fsincos",
    "fsqrt", "fst", "fstcw", "fstenv", "fstp", "fstsw", "fsub", "fsubp", "fsubr", "fsubrp", "ftst", "fucom",
    "fucomi", "fucomip", "fucomp", "fucompp", "fwait", "fxam", "fxch", "fxrstor", "fxsave", "fxtract",
    "fyl2x", "fyl2xp1", "getsec", "haddps", "hlt", "hsubpd", "hsubps", "imul", "in", "inc", "insertps",
    "insertq", "int", "int3", "into", "invept", "invlpg", "invlpga", "invpcid", "invvpid", "iret", "iretd",
    "iretw", "ja", "jae", "jb", "jbe", "jc", "jcxz", "je", "jecxz", "jg", "jge", "jl", "jle", "jmp", "jna",
    "jnae", "jnb", "jnbe", "jnc", "jne", "jng", "jnge", "jnl", "jnle", "jno", "jnp", "jns", "jnz", "jo", "jp",
    "jpe", "jpo", "js", "jz", "lahf", "lar", "lddqu", "ldmxcsr", "lds", "lea", "leave", "les", "lfence",
    "lfs", "lgdt", "lgs", "lidt", "lldt", "lmsw", "loadall286", "lodsb", "lodsd", "lodsw", "loop", "loope",
    "loopne", "loopnz", "loopz", "lsl", "lss", "ltr", "lzcnt", "maskmovq", "mfence", "minpd", "minps",
    "minsd", "minss", "monitor", "mov", "movapd", "movaps", "movbe", "movd", "movddup", "movdq2q", "movdqa",
    "movdqu", "movhlps", "movhpd", "movhps", "movlhps", "movlpd", "movlps", "movmskpd", "movmskps", "movntdq",
    "movntdqa", "movnti", "movntpd", "movntps", "movntq", "movntsd", "movntss", "movq", "movq2dq", "movsb",
    "movshdup", "movsldup", "movsw", "movsx", "movupd", "movups", "movzx", "mulx", "mwait", "neg", "nop",
    "not", "or", "out", "outsb", "outsd", "outsw", "pabsd", "pabsw", "packusdw", "paddb", "paddd", "paddq",
    "paddsb", "paddsw", "paddusb", "paddusw", "paddw", "palignr", "pand", "pandn", "pause", "pavgb",
    "pavgusb", "pavgw", "pblendvb", "pblendw", "pclmulhqhqdq", "pclmulhqlqdq", "pclmullqhqdq", "pclmullqlqdq",
    "pclmulqdq", "pcmpeqq", "pcmpestrm", "pdep", "pext", "pextrb", "pextrd", "pextrw", "pf2id", "pf2iw",
    "pfacc", "pfadd", "pfcmpeq", "pfcmpge", "pfcmpgt", "pfmax", "pfmin", "pfmul", "pfnacc", "pfpnacc",
    "pfrcp", "pfrcpit1", "pfrcpit2", "pfrsqit1", "pfrsqrt", "pfsub", "pfsubr", "phaddd", "phaddsw", "phaddw",
    "phsubd", "phsubsw", "phsubw", "pi2fd", "pi2fw", "pinsrb", "pinsrd", "pinsrw", "pmaddubsw", "pmaddwd",
    "pmaxsb", "pmaxsd", "pmaxsw", "pmaxub", "pmaxuw", "pminsw", "pminub", "pminud", "pminuw", "pmovmskb",
    "pmovsxbd", "pmovsxbq", "pmovsxbw", "pmovsxdq", "pmuldq", "pmulhrsw", "pmulhuw", "pmulhw", "pmullw",
    "pmuludq", "pop", "popa", "popad", "popaw", "popcnt", "popf", "popfd", "popfw", "prefetch", "prefetchnta",
    "prefetcht0", "prefetcht1", "prefetcht2", "prefetchw", "psadbw", "pshufb", "pshufhw", "pshuflw", "pshufw",
    "psignb", "psignd", "psignw", "pslldq", "psllq", "psllw", "psrad", "psraw", "psrld", "psrldq", "psrlq",
    "psrlw", "psubb", "psubd", "psubq", "psubsb", "psubsw", "psubusb", "psubusw", "psubw", "pswapd", "ptest",
    "punpcklbw", "push", "pusha", "pushad", "pushaw", "pushf", "pushfd", "pushfw", "rcl", "rcr", "rdmsr",
    "rdpmc", "rdrand", "rdseed", "rdtsc", "rdtscp", "ret", "retf", "retn", "rol", "ror", "rorx", "roundpd",
    "roundps", "roundsd", "roundss", "rsm", "sahf", "sal", "salc", "sar", "sarx", "sbb", "scasb", "scasd",
    "scasw", "seta", "setae", "setb", "setbe", "setc", "sete", "setg", "setge", "setl", "setle", "setna",
    "setnae", "setnb", "setnbe", "setnc", "setne", "setng", "setnge", "setnl", "setnle", "setno", "setnp",
    "setns", "setnz", "seto", "setp", "setpe", "setpo", "sets", "setz", "sfence", "sgdt", "sha1msg1",
    "sha1msg2", "sha1nexte", "sha1rnds4", "sha256msg1", "sha256msg2", "sha256rnds2", "shl", "shld", "shlx",
    "shr", "shrd", "shrx", "shufpd", "shufps", "sidt", "skinit", "sldt", "smsw", "stac", "stc", "std", "stgi",
    "sti", "stosb", "stosd", "stosw", "str", "sub", "subps", "subsd", "subss", "syscall", "sysenter",
    "sysexit", "sysret", "t1mskc", "test", "tzcnt", "tzmsk", "ud1", "ud2", "unpckhpd", "unpckhps", "unpcklpd",
    "unpcklps", "vaddpd", "vaddps", "vaddsd", "vaddss", "vaddsubpd", "vaddsubps", "vaesdec", "vaesdeclast",
    "vaesenc", "vaesenclast", "vaesimc", "vaeskeygenassist", "vandnpd", "vandnps", "vandpd", "vandps",
    "vblendpd", "vblendps", "vblendvpd", "vblendvps", "vbroadcastf128", "vbroadcasti128", "vbroadcastsd",
    "vbroadcastss", "vcmpeq_ospd", "vcmpeq_osps", "vcmpeq_ossd", "vcmpeq_osss", "vcmpeq_uqpd", "vcmpeq_uqps",
    "vcmpeq_uqsd", "vcmpeq_uqss", "vcmpeq_uspd", "vcmpeq_usps", "vcmpeq_ussd", "vcmpeq_usss", "vcmpeqpd",
    "vcmpeqps", "vcmpeqsd", "vcmpeqss", "vcmpfalse_ospd", "vcmpfalse_osps", "vcmpfalse_ossd",
    "vcmpfalse_osss", "vcmpfalsepd", "vcmpfalseps", "vcmpfalsesd", "vcmpfalsess", "vcmpge_oqpd",
    "vcmpge_oqps", "vcmpge_oqsd", "vcmpge_oqss", "vcmpgepd", "vcmpgeps", "vcmpgesd", "vcmpgess",
    "vcmpgt_oqpd", "vcmpgt_oqps", "vcmpgt_oqsd", "vcmpgt_oqss", "vcmpgtpd", "vcmpgtps", "vcmpgtsd",
    "vcmpgtss", "vcmple_oqpd", "vcmple_oqps", "vcmple_oqsd", "vcmple_oqss", "vcmplepd", "vcmpleps",
    "vcmplesd", "vcmpless", "vcmplt_oqpd", "vcmplt_oqps", "vcmplt_oqsd", "vcmplt_oqss", "vcmpltpd",
    "vcmpltps", "vcmpltsd", "vcmpltss", "vcmpneq_oqpd", "vcmpneq_oqps", "vcmpneq_oqsd", "vcmpneq_oqss",
    "vcmpneq_ospd", "vcmpneq_osps", "vcmpneq_ossd", "vcmpneq_osss", "vcmpneq_uspd", "vcmpneq_usps",
    "vcmpneq_ussd", "vcmpneq_usss", "vcmpneqpd", "vcmpneqps", "vcmpneqsd", "vcmpneqss", "vcmpnge_uqpd",
    "vcmpnge_uqps", "vcmpnge_uqsd", "vcmpnge_uqss", "vcmpngepd", "vcmpngeps", "vcmpngesd", "vcmpngess",
    "vcmpngt_uqpd", "vcmpngt_uqps", "vcmpngt_uqsd", "vcmpngt_uqss", "vcmpngtpd", "vcmpngtps", "vcmpngtsd",
    "vcmpngtss", "vcmpnle_uqpd", "vcmpnle_uqps", "vcmpnle_uqsd", "vcmpnle_uqss", "vcmpnlepd", "vcmpnleps",
    "vcmpnlesd", "vcmpnless", "vcmpnlt_uqpd", "vcmpnlt_uqps", "vcmpnlt_uqsd", "vcmpnlt_uqss", "vcmpnltpd",
    "vcmpnltps", "vcmpnltsd", "vcmpnltss", "vcmpord_spd", "vcmpord_sps", "vcmpord_ssd", "vcmpord_sss",
    "vcmpordpd", "vcmpordps", "vcmpordsd", "vcmpordss", "vcmppd", "vcmpps", "vcmpsd", "vcmpss",
    "vcmptrue_uspd", "vcmptrue_usps", "vcmptrue_ussd", "vcmptrue_usss", "vcmptruepd", "vcmptrueps",
    "vcmptruesd", "vcmptruess", "vcmpunord_spd", "vcmpunord_sps", "vcmpunord_ssd", "vcmpunord_sss",
    "vcmpunordpd", "vcmpunordps", "vcmpunordsd", "vcmpunordss", "vcomisd", "vcomiss", "vcvtdq2pd",
    "vcvtdq2ps", "vcvtpd2dq", "vcvtpd2ps", "vcvtph2ps", "vcvtps2dq", "vcvtps2pd", "vcvtps2ph", "vcvtsd2si",
    "vcvtsd2ss", "vcvtsi2sd", "vcvtsi2ss", "vcvtss2sd", "vcvtss2si", "vcvttpd2dq", "vcvttps2dq", "vcvttsd2si",
    "vcvttss2si", "vdivpd", "vdivps", "vdivsd", "vdivss", "vdppd", "vdpps", "verr", "verw", "vextractf128",
    "vextracti128", "vextractps", "vfmadd132pd", "vfmadd132ps", "vfmadd132sd", "vfmadd132ss", "vfmadd213pd",
    "vfmadd213ps", "vfmadd213sd", "vfmadd213ss", "vfmadd231pd", "vfmadd231ps", "vfmadd231sd", "vfmadd231ss",
    "vfmaddpd", "vfmaddps", "vfmaddsd", "vfmaddss", "vfmaddsub132pd", "vfmaddsub132ps", "vfmaddsub213pd",
    "vfmaddsub213ps", "vfmaddsub231pd", "vfmaddsub231ps", "vfmaddsubpd", "vfmaddsubps", "vfmsub132pd",
    "vfmsub132ps", "vfmsub132sd", "vfmsub132ss", "vfmsub213pd", "vfmsub213ps", "vfmsub213sd", "vfmsub213ss",
    "vfmsub231pd", "vfmsub231ps", "vfmsub231sd", "vfmsub231ss", "vfmsubadd132pd", "vfmsubadd132ps",
    "vfmsubadd213pd", "vfmsubadd213ps", "vfmsubadd231pd", "vfmsubadd231ps", "vfmsubaddpd", "vfmsubaddps",
    "vfmsubpd", "vfmsubps", "vfmsubsd", "vfmsubss", "vfnmadd132pd", "vfnmadd132ps", "vfnmadd132sd",
    "vfnmadd132ss", "vfnmadd213pd", "vfnmadd213ps", "vfnmadd213sd", "vfnmadd213ss", "vfnmadd231pd",
    "vfnmadd231ps", "vfnmadd231sd", "vfnmadd231ss", "vfnmaddpd", "vfnmaddps", "vfnmaddsd", "vfnmaddss",
    "vfnmsub132pd", "vfnmsub132ps", "vfnmsub132sd", "vfnmsub132ss", "vfnmsub213pd", "vfnmsub213ps",
    "vfnmsub213sd", "vfnmsub213ss", "vfnmsub231pd", "vfnmsub231ps", "vfnmsub231sd", "vfnmsub231ss",
    "vfnmsubpd", "vfnmsubps", "vfnmsubsd", "vfnmsubss", "vfrczpd", "vfrczps", "vfrczsd", "vfrczss",
    "vgatherdpd", "vgatherdps", "vgatherqpd", "vgatherqps", "vhaddpd", "vhaddps", "vhsubpd", "vhsubps",
    "vinsertf128", "vinserti128", "vinsertps", "vlddqu", "vldmxcsr", "vmaskmovdqu", "vmaskmovpd",
    "vmaskmovps", "vmaxpd", "vmaxps", "vmaxsd", "vmaxss", "vmcall", "vmclear", "vminpd", "vminps", "vminsd",
    "vminss", "vmlaunch", "vmload", "vmmcall", "vmovapd", "vmovaps", "vmovd", "vmovddup", "vmovdqa",
    "vmovdqu", "vmovhlps", "vmovhpd", "vmovhps", "vmovlhps", "vmovlpd", "vmovlps", "vmovmskpd", "vmovmskps",
    "vmovntdq", "vmovntdqa", "vmovntpd", "vmovntps", "vmovq", "vmovsd", "vmovshdup", "vmovsldup", "vmovss",
    "vmovupd", "vmovups", "vmpsadbw", "vmptrld", "vmptrst", "vmread", "vmresume", "vmrun", "vmsave", "vmulpd",
    "vmulps", "vmulsd", "vmulss", "vmwrite", "vmxoff", "vmxon", "vorpd", "vorps", "vpabsb", "vpabsd",
    "vpabsw", "vpackssdw", "vpacksswb", "vpackusdw", "vpackuswb", "vpaddb", "vpaddd", "vpaddq", "vpaddsb",
    "vpaddsw", "vpaddusb", "vpaddusw", "vpaddw", "vpalignr", "vpand", "vpandn", "vpavgb", "vpavgw",
    "vpblendd", "vpblendvb", "vpblendw", "vpbroadcastb", "vpbroadcastd", "vpbroadcastq", "vpbroadcastw",
    "vpclmulhqlqdq", "vpclmullqlqdq", "vpclmulqdq", "vpcmov", "vpcmpeqb", "vpcmpeqd", "vpcmpeqq", "vpcmpeqw",
    "vpcmpestri", "vpcmpestrm", "vpcmpgtb", "vpcmpgtd", "vpcmpgtq", "vpcmpgtw", "vpcmpistri", "vpcmpistrm",
    "vpcomb", "vpcomd", "vpcomq", "vpcomub", "vpcomud", "vpcomuq", "vpcomuw", "vpcomw", "vperm2f128",
    "vperm2i128", "vpermd", "vpermilpd", "vpermilps", "vpermpd", "vpermps", "vpermq", "vpextrb", "vpextrd",
    "vpextrq", "vpextrw", "vpgatherdd", "vpgatherdq", "vpgatherqd", "vpgatherqq", "vphaddbd", "vphaddbq",
    "vphaddbw", "vphaddd", "vphadddq", "vphaddsw", "vphaddubd", "vphaddubq", "vphaddubw", "vphaddudq",
    "vphadduwd", "vphadduwq", "vphaddw", "vphaddwd", "vphaddwq", "vphminposuw", "vphsubbw", "vphsubd",
    "vphsubdq", "vphsubsw", "vphsubw", "vphsubwd", "vpinsrb", "vpinsrd", "vpinsrq", "vpinsrw", "vpmacsdd",
    "vpmacsdqh", "vpmacsdql", "vpmacssdd", "vpmacssdqh", "vpmacssdql", "vpmacsswd", "vpmacssww", "vpmacswd",
    "vpmacsww", "vpmadcsswd", "vpmadcswd", "vpmaddubsw", "vpmaddwd", "vpmaskmovd", "vpmaskmovq", "vpmaxsb",
    "vpmaxsd", "vpmaxsw", "vpmaxub", "vpmaxud", "vpmaxuw", "vpminsb", "vpminsd", "vpminsw", "vpminub",
    "vpminud", "vpminuw", "vpmovmskb", "vpmovsxbd", "vpmovsxbq", "vpmovsxbw", "vpmovsxdq", "vpmovsxwd",
    "vpmovsxwq", "vpmovzxbd", "vpmovzxbq", "vpmovzxbw", "vpmovzxdq", "vpmovzxwd", "vpmovzxwq", "vpmuldq",
    "vpmulhrsw", "vpmulhuw", "vpmulhw", "vpmulld", "vpmullw", "vpmuludq", "vpor", "vpperm", "vprotb",
    "vprotd", "vprotq", "vprotw", "vpsadbw", "vpshab", "vpshad", "vpshaq", "vpshaw", "vpshlb", "vpshld",
    "vpshlq", "vpshlw", "vpshufb", "vpshufd", "vpshufhw", "vpshuflw", "vpsignb", "vpsignd", "vpsignw",
    "vpslld", "vpslldq", "vpsllq", "vpsllvd", "vpsllvq", "vpsllw", "vpsrad", "vpsravd", "vpsraw", "vpsrld",
    "vpsrldq", "vpsrlq", "vpsrlvd", "vpsrlvq", "vpsrlw", "vpsubb", "vpsubd", "vpsubq", "vpsubsb", "vpsubsw",
    "vpsubusb", "vpsubusw", "vpsubw", "vptest", "vpunpckhbw", "vpunpckhdq", "vpunpckhqdq", "vpunpckhwd",
    "vpunpcklbw", "vpunpckldq", "vpunpcklqdq", "vpunpcklwd", "vpxor", "vrcpps", "vrcpss", "vroundpd",
    "vroundps", "vroundsd", "vroundss", "vrsqrtps", "vrsqrtss", "vshufpd", "vshufps", "vsqrtpd", "vsqrtps",
    "vsqrtsd", "vsqrtss", "vstmxcsr", "vsubpd", "vsubps", "vsubsd", "vsubss", "vtestpd", "vtestps",
    "vucomisd", "vucomiss", "vunpckhpd", "vunpckhps", "vunpcklpd", "vunpcklps", "vxorpd", "vxorps",
    "vzeroall", "vzeroupper", "wbinvd", "wrmsr", "xabort", "xadd", "xbegin", "xchg", "xend", "xgetbv",
    "xlatb", "xor", "xrstor", "xsave", "xsaveopt", "xsetbv", "xtest", nullptr};
// Instruction names only fasm knows (or only fasm refuses).
constexpr const char* const kFasmInstructions[] = {
    "bndcl", "bndcn", "bndcu", "bndldx", "bndmk", "bndmov", "bndstx", "cdqe", "cldemote", "clflushopt",
    "clrssbsy", "clwb", "clzero", "cmpsq", "cmpxchg16b", "cqo", "endbr32", "endbr64", "fdisi", "feni",
    "fndisi", "fneni", "fxrstor64", "fxsave64", "gf2p8affineinvqb", "gf2p8affineqb", "gf2p8mulb", "icebp",
    "incsspd", "incsspq", "int1", "iretq", "jrcxz", "kaddb", "kaddd", "kaddq", "kaddw", "kandb", "kandd",
    "kandnb", "kandnd", "kandnq", "kandnw", "kandq", "kandw", "kmovb", "kmovd", "kmovq", "kmovw", "knotb",
    "knotd", "knotq", "knotw", "korb", "kord", "korq", "kortestb", "kortestd", "kortestq", "kortestw", "korw",
    "kshiftlb", "kshiftld", "kshiftlq", "kshiftlw", "kshiftrb", "kshiftrd", "kshiftrq", "kshiftrw", "ktestb",
    "ktestd", "ktestq", "ktestw", "kunpckbw", "kunpckdq", "kunpckwd", "kxnorb", "kxnord", "kxnorq", "kxnorw",
    "kxorb", "kxord", "kxorq", "kxorw", "llwpcb", "lodsq", "lwpins", "lwpval", "monitorx", "movdir64b",
    "movdiri", "movsq", "movsxd", "mwaitx", "pcommit", "pconfig", "pextrq", "pinsrq", "popfq", "prefetchwt1",
    "ptwrite", "pushfq", "pvalidate", "rdfsbase", "rdgsbase", "rdpid", "rdpkru", "rdsspd", "rdsspq", "retfd",
    "retfq", "retfw", "retnd", "retnq", "retnw", "retq", "retw", "rmpadjust", "rstorssp", "saveprevssp",
    "scasq", "setssbsy", "slwpcb", "stosq", "swapgs", "tpause", "ud0", "umonitor", "umwait", "valignd",
    "valignq", "vblendmpd", "vblendmps", "vbroadcastf32x2", "vbroadcastf32x4", "vbroadcastf32x8",
    "vbroadcastf64x2", "vbroadcastf64x4", "vbroadcasti32x2", "vbroadcasti32x4", "vbroadcasti32x8",
    "vbroadcasti64x2", "vbroadcasti64x4", "vcompresspd", "vcompressps", "vcvtpd2qq", "vcvtpd2udq",
    "vcvtpd2uqq", "vcvtps2qq", "vcvtps2udq", "vcvtps2uqq", "vcvtqq2pd", "vcvtqq2ps", "vcvtsd2usi",
    "vcvtss2usi", "vcvttpd2qq", "vcvttpd2udq", "vcvttpd2uqq", "vcvttps2qq", "vcvttps2udq", "vcvttps2uqq",
    "vcvttsd2usi", "vcvttss2usi", "vcvtudq2pd", "vcvtudq2ps", "vcvtuqq2pd", "vcvtuqq2ps", "vcvtusi2sd",
    "vcvtusi2ss", "vdbpsadbw", "vexp2pd", "vexp2ps", "vexpandpd", "vexpandps", "vextractf32x4",
    "vextractf32x8", "vextractf64x2", "vextractf64x4", "vextracti32x4", "vextracti32x8", "vextracti64x2",
    "vextracti64x4", "vfixupimmpd", "vfixupimmps", "vfixupimmsd", "vfixupimmss", "vfpclasspd", "vfpclassps",
    "vfpclasssd", "vfpclassss", "vgatherpf0dpd", "vgatherpf0dps", "vgatherpf0qpd", "vgatherpf0qps",
    "vgatherpf1dpd", "vgatherpf1dps", "vgatherpf1qpd", "vgatherpf1qps", "vgetexppd", "vgetexpps", "vgetexpsd",
    "vgetexpss", "vgetmantpd", "vgetmantps", "vgetmantsd", "vgetmantss", "vgf2p8affineinvqb",
    "vgf2p8affineqb", "vgf2p8mulb", "vinsertf32x4", "vinsertf32x8", "vinsertf64x2", "vinsertf64x4",
    "vinserti32x4", "vinserti32x8", "vinserti64x2", "vinserti64x4", "vmfunc", "vmovdqa32", "vmovdqa64",
    "vmovdqu16", "vmovdqu32", "vmovdqu64", "vmovdqu8", "vpabsq", "vpandd", "vpandnd", "vpandnq", "vpandq",
    "vpblendmb", "vpblendmd", "vpblendmq", "vpblendmw", "vpbroadcastmb2q", "vpbroadcastmw2d", "vpcmpb",
    "vpcmpd", "vpcmpleb", "vpcmpled", "vpcmpleq", "vpcmpleub", "vpcmpleud", "vpcmpleuq", "vpcmpleuw",
    "vpcmplew", "vpcmpltb", "vpcmpltd", "vpcmpltq", "vpcmpltub", "vpcmpltud", "vpcmpltuq", "vpcmpltuw",
    "vpcmpltw", "vpcmpneqb", "vpcmpneqd", "vpcmpneqq", "vpcmpnequb", "vpcmpnequd", "vpcmpnequq", "vpcmpnequw",
    "vpcmpneqw", "vpcmpnleb", "vpcmpnled", "vpcmpnleq", "vpcmpnleub", "vpcmpnleud", "vpcmpnleuq",
    "vpcmpnleuw", "vpcmpnlew", "vpcmpnltb", "vpcmpnltd", "vpcmpnltq", "vpcmpnltub", "vpcmpnltud",
    "vpcmpnltuq", "vpcmpnltuw", "vpcmpnltw", "vpcmpq", "vpcmpub", "vpcmpud", "vpcmpuq", "vpcmpuw", "vpcmpw",
    "vpcompressb", "vpcompressd", "vpcompressq", "vpcompressw", "vpconflictd", "vpconflictq", "vpdpbusd",
    "vpdpbusds", "vpdpwssd", "vpdpwssds", "vpermb", "vpermi2b", "vpermi2d", "vpermi2pd", "vpermi2ps",
    "vpermi2q", "vpermi2w", "vpermt2b", "vpermt2d", "vpermt2pd", "vpermt2ps", "vpermt2q", "vpermt2w",
    "vpermw", "vpexpandb", "vpexpandd", "vpexpandq", "vpexpandw", "vplzcntd", "vplzcntq", "vpmadd52huq",
    "vpmadd52luq", "vpmaxsq", "vpmaxuq", "vpminsq", "vpminuq", "vpmovb2m", "vpmovd2m", "vpmovdb", "vpmovdw",
    "vpmovm2b", "vpmovm2d", "vpmovm2q", "vpmovm2w", "vpmovq2m", "vpmovqb", "vpmovqd", "vpmovqw", "vpmovsdb",
    "vpmovsdw", "vpmovsqb", "vpmovsqd", "vpmovsqw", "vpmovswb", "vpmovusdb", "vpmovusdw", "vpmovusqb",
    "vpmovusqd", "vpmovusqw", "vpmovuswb", "vpmovw2m", "vpmovwb", "vpmullq", "vpmultishiftqb", "vpopcntb",
    "vpopcntd", "vpopcntq", "vpopcntw", "vpord", "vporq", "vprold", "vprolq", "vprolvd", "vprolvq", "vprord",
    "vprorq", "vprorvd", "vprorvq", "vpscatterdd", "vpscatterdq", "vpscatterqd", "vpscatterqq", "vpshldd",
    "vpshldq", "vpshldvd", "vpshldvq", "vpshldvw", "vpshldw", "vpshrdd", "vpshrdq", "vpshrdvd", "vpshrdvq",
    "vpshrdvw", "vpshrdw", "vpshufbitqmb", "vpsllvw", "vpsraq", "vpsravq", "vpsravw", "vpsrlvw", "vpternlogd",
    "vpternlogq", "vptestmb", "vptestmd", "vptestmq", "vptestmw", "vptestnmb", "vptestnmd", "vptestnmq",
    "vptestnmw", "vpxord", "vpxorq", "vrangepd", "vrangeps", "vrangesd", "vrangess", "vrcp14pd", "vrcp14ps",
    "vrcp14sd", "vrcp14ss", "vrcp28pd", "vrcp28ps", "vrcp28sd", "vrcp28ss", "vreducepd", "vreduceps",
    "vreducesd", "vreducess", "vrndscalepd", "vrndscaleps", "vrndscalesd", "vrndscaless", "vrsqrt14pd",
    "vrsqrt14ps", "vrsqrt14sd", "vrsqrt14ss", "vrsqrt28pd", "vrsqrt28ps", "vrsqrt28sd", "vrsqrt28ss",
    "vscalefpd", "vscalefps", "vscalefsd", "vscalefss", "vscatterdpd", "vscatterdps", "vscatterpf0dpd",
    "vscatterpf0dps", "vscatterpf0qpd", "vscatterpf0qps", "vscatterpf1dpd", "vscatterpf1dps",
    "vscatterpf1qpd", "vscatterpf1qps", "vscatterqpd", "vscatterqps", "vshuff32x4", "vshuff64x2",
    "vshufi32x4", "vshufi64x2", "wbnoinvd", "wrfsbase", "wrgsbase", "wrpkru", "wrssd", "wrssq", "wrussd",
    "wrussq", "xlat", "xrstors", "xrstors64", "xsave64", "xsavec", "xsavec64", "xsaveopt64", "xsaves",
    "xsaves64", nullptr};
// Instruction names only yasm refuses.
constexpr const char* const kYasmInstructions[] = {
    "cmpxchg486", "do", "dy", "equ", "ibts", "int03", "loadall", "montmul", "paddsiw", "paveb", "pdistib",
    "pmachriw", "pmagw", "pmulhriw", "pmulhrwc", "pmvgezb", "pmvlzb", "pmvnzb", "pmvzb", "psubsiw", "rdshr",
    "resb", "resd", "reso", "resq", "rest", "resw", "resy", "rsdc", "rsldt", "rsts", "smi", "smint",
    "smintold", "svdc", "svldt", "svts", "umov", "vpclmulhqhqdq", "vpclmullqhqdq", "wrshr", "xbts",
    "xcryptcbc", "xcryptcfb", "xcryptctr", "xcryptecb", "xcryptofb", "xsha1", "xsha256", "xstore", nullptr};
// Other words of yasm and fasm: directives, data and size words.
constexpr const char* const kYasmFasmWords[] = {
    "dqword", "pmulhrw", "section", "segment", "vpcomeqb", "vpcomeqd", "vpcomeqq", "vpcomequb", "vpcomequd",
    "vpcomequq", "vpcomequw", "vpcomeqw", "vpcomfalseb", "vpcomfalsed", "vpcomfalseq", "vpcomfalseub",
    "vpcomfalseud", "vpcomfalseuq", "vpcomfalseuw", "vpcomfalsew", "vpcomgeb", "vpcomged", "vpcomgeq",
    "vpcomgeub", "vpcomgeud", "vpcomgeuq", "vpcomgeuw", "vpcomgew", "vpcomgtb", "vpcomgtd", "vpcomgtq",
    "vpcomgtub", "vpcomgtud", "vpcomgtuq", "vpcomgtuw", "vpcomgtw", "vpcomleb", "vpcomled", "vpcomleq",
    "vpcomleub", "vpcomleud", "vpcomleuq", "vpcomleuw", "vpcomlew", "vpcomltb", "vpcomltd", "vpcomltq",
    "vpcomltub", "vpcomltud", "vpcomltuq", "vpcomltuw", "vpcomltw", "vpcomneqb", "vpcomneqd", "vpcomneqq",
    "vpcomnequb", "vpcomnequd", "vpcomnequq", "vpcomnequw", "vpcomneqw", "vpcomtrueb", "vpcomtrued",
    "vpcomtrueq", "vpcomtrueub", "vpcomtrueud", "vpcomtrueuq", "vpcomtrueuw", "vpcomtruew", nullptr};
// fasm's directives, operators and its own register and size names.
constexpr const char* const kFasmWords[] = {
    "as", "assert", "break", "cmps", "data", "define", "defined", "definite", "df", "display", "dp",
    "dqqword", "du", "dup", "eip", "else", "end", "entry", "eq", "eqtype", "err", "extrn", "file", "fldenvd",
    "fldenvw", "fnsaved", "fnsavew", "fnstenvd", "fnstenvw", "format", "from", "frstord", "frstorw", "frstpm",
    "fsaved", "fsavew", "fstenvd", "fstenvw", "fword", "heap", "if", "include", "ins", "invlpgb", "irp",
    "irps", "irpv", "label", "load", "looped", "loopeq", "loopew", "loopned", "loopneq", "loopnew", "loopnzd",
    "loopnzq", "loopnzw", "loopq", "loopw", "loopzd", "loopzq", "loopzw", "macro", "match", "mcommit", "mod",
    "movs", "on", "pclmulhqhdq", "pclmullqhdq", "plt", "popd", "popq", "popw", "postpone", "psmash", "public",
    "purge", "pushq", "pushw", "pword", "qqword", "r10l", "r11l", "r12l", "r13l", "r14l", "r15l", "r8l",
    "r9l", "rb", "rd", "relativeto", "repeat", "rept", "restore", "restruc", "rf", "rip", "rmpupdate", "rp",
    "rq", "rt", "rva", "rw", "scas", "setalc", "st", "stack", "stos", "sysretq", "tbyte", "useavx256",
    "useavx512", "used", "virtual", "vpclmulhqhdq", "vpclmullqhdq", "vpermilmo2pd", "vpermilmo2ps",
    "vpermilmz2pd", "vpermilmz2ps", "vpermiltd2pd", "vpermiltd2ps", "while", "xword", nullptr};
// yasm's directives and predefined macros.
constexpr const char* const kYasmWords[] = {
    ".", "__SECT__", "__YASM_BUILD__", "__YASM_MAJOR__", "__YASM_MINOR__", "__YASM_PATCHLEVEL__",
    "__YASM_SUBMINOR__", "__YASM_VER__", "__YASM_VERSION_ID__", "fldt", "fstpt", "vpcomneb", "vpcomned",
    "vpcomneq", "vpcomneub", "vpcomneud", "vpcomneuq", "vpcomneuw", "vpcomnew", "xstorerng", nullptr};

// Names nasm keeps by their beginning: "..start", "..gotpc" and the like.
bool NasmSpecial(std::string_view name) { return name.substr(0, 2) == ".."; }

// --- MASM 6 ---
// Registers, data and type words, operators, directives, language and
// calling words, the instruction prefixes and the predefined symbols
// ("@@", "@B", "@F", "@data" ...).
constexpr const char* const kMasmWords[] = {
    "al", "ah", "ax", "eax", "bl", "bh", "bx", "ebx", "cl", "ch", "cx", "ecx", "dl", "dh", "dx", "edx",
    "si", "esi", "di", "edi", "sp", "esp", "bp", "ebp", "cs", "ds", "es", "fs", "gs", "ss", "st",
    "byte", "sbyte", "word", "sword", "dword", "sdword", "fword", "qword", "tbyte", "real4", "real8",
    "real10", "db", "dw", "dd", "df", "dq", "dt", "label", "ptr", "offset", "seg", "segment", "ends",
    "proc", "endp", "end", "equ", "org", "assume", "type", "this", "short", "near", "far", "dup", "and",
    "or", "xor", "not", "shl", "shr", "mod", "eq", "ne", "lt", "le", "gt", "ge", "high", "low", "size",
    "length", "sizeof", "lengthof", "include", "public", "extrn", "extern", "comm", "name", "title",
    "page", "struc", "struct", "union", "record", "macro", "endm", "rept", "irp", "irpc", "if", "else",
    "endif", "even", "align", "$", "?",
    // operators
    "highword", "lowword", "lroffset", "mask", "width", "opattr", "addr", "near16", "far16", "flat",
    "vararg", "carry?", "overflow?", "parity?", "sign?", "zero?",
    // directives
    "alias", "catstr", "comment", "dosseg", "echo", "elseif", "elseif1", "elseif2", "elseifb",
    "elseifdef", "elseifdif", "elseifdifi", "elseife", "elseifidn", "elseifidni", "elseifnb", "elseifndef",
    "exitm", "externdef", "for", "forc", "goto", "group", "if1", "if2", "ifb", "ifdef", "ifdif", "ifdifi",
    "ife", "ifidn", "ifidni", "ifnb", "ifndef", "includelib", "instr", "invoke", "local", "option",
    "popcontext", "proto", "purge", "pushcontext", "repeat", "sizestr", "substr", "subtitle", "subttl",
    "textequ", "typedef", "while", "nothing", "uses", "readonly", "private", "export",
    // language and calling conventions
    "basic", "c", "fortran", "pascal", "stdcall", "syscall",
    // prefixes
    "lock", "rep", "repe", "repne", "repnz", "repz", "wait",
    // predefined symbols
    "@@", "@b", "@f", "@code", "@codesize", "@cpu", "@curseg", "@data", "@datasize", "@date", "@environ",
    "@fardata", "@fardata?", "@filecur", "@filename", "@interface", "@line", "@model", "@stack",
    "@startup", "@time", "@version", "@wordsize", nullptr};
// The ranges differ from nasm's: tr starts at 3, so tr2 is refused for nasm but not here, and xmm
// stops at 15. A range need not begin at 0, since matching and listing both count from the entry's
// own first number to its last.
constexpr NumberedNames kMasmFamilies[] = {
    {"cr", 0, 4, ""}, {"dr", 0, 7, ""}, {"tr", 3, 7, ""}, {"mm", 0, 7, ""}, {"xmm", 0, 15, ""},
    {nullptr, 0, 0, nullptr}};

// --- ca65 ---
// The 6502's registers and instructions (ca65's default processor), and
// what the 65C02 and the 65816 add.
constexpr const char* const kCa65Words[] = {
    "a",   "x",   "y",   "adc", "and", "asl", "bcc", "bcs", "beq", "bit", "bmi", "bne", "bpl", "brk",
    "bvc", "bvs", "clc", "cld", "cli", "clv", "cmp", "cpx", "cpy", "dec", "dex", "dey", "eor", "inc",
    "inx", "iny", "jmp", "jsr", "lda", "ldx", "ldy", "lsr", "nop", "ora", "pha", "php", "pla", "plp",
    "rol", "ror", "rti", "rts", "sbc", "sec", "sed", "sei", "sta", "stx", "sty", "tax", "tay", "tsx",
    "txa", "txs", "tya", "f",   "z",   nullptr};
// Kept apart from the 6502 words so that a match can be reported under the processor option that
// makes the word an instruction. The numbered instructions of the same processor are in the family
// table that follows, and one list entry joins the two.
constexpr const char* const kCa65C02Words[] = {"bra", "dea", "ina", "phx", "phy", "plx",
                                               "ply", "stp", "stz", "trb", "tsb", "wai", nullptr};
// The bit number is part of these instruction names, so four entries of eight numbers stand for 32
// names, bbr0 to smb7. The bare prefix is not reserved by a family, and neither is bbr8, which
// lies past the range.
constexpr NumberedNames kCa65C02Families[] = {
    {"bbr", 0, 7, ""}, {"bbs", 0, 7, ""}, {"rmb", 0, 7, ""}, {"smb", 0, 7, ""}, {nullptr, 0, 0, nullptr}};
// Only what is not already in the two tables before it: the 65816 also has bra, phx, stz and
// others of the 65C02, but those stand in the 65C02 table and are reported under that processor. A
// word added here that an earlier table holds would change nothing in ReservedBy, and would come
// out twice in ReservedNames.
constexpr const char* const kCa65816Words[] = {
    "s",   "brl", "cop", "cpa", "jml", "jsl", "mvn", "mvp", "pea", "pei", "per", "phb", "phd", "phk",
    "plb", "pld", "rep", "rtl", "sep", "swa", "tad", "tas", "tcd", "tcs", "tda", "tdc", "tsa", "tsc",
    "txy", "tyx", "wdm", "xba", "xce", nullptr};

// --- C and C++ ---
// C's keywords (up to C23), the one object-like macro of <stddef.h>, and
// main, which is a function.
constexpr const char* const kCWords[] = {
    "alignas", "alignof", "auto", "bool", "break", "case", "char", "const", "constexpr", "continue",
    "default", "do", "double", "else", "enum", "extern", "false", "float", "for", "goto", "if", "inline",
    "int", "long", "nullptr", "register", "restrict", "return", "short", "signed", "sizeof", "static",
    "static_assert", "struct", "switch", "thread_local", "true", "typedef", "typeof", "typeof_unqual",
    "union", "unsigned", "void", "volatile", "while", "_Alignas", "_Alignof", "_Atomic", "_BitInt",
    "_Bool", "_Complex", "_Decimal128", "_Decimal32", "_Decimal64", "_Generic", "_Imaginary", "_Noreturn",
    "_Static_assert", "_Thread_local", "NULL", "main", nullptr};
// The keywords C++ adds (up to C++20), its alternative tokens among them.
constexpr const char* const kCppWords[] = {
    "and", "and_eq", "asm", "bitand", "bitor", "catch", "char8_t", "char16_t", "char32_t", "class",
    "co_await", "co_return", "co_yield", "compl", "concept", "consteval", "constinit", "const_cast",
    "decltype", "delete", "dynamic_cast", "explicit", "export", "friend", "mutable", "namespace", "new",
    "noexcept", "not", "not_eq", "operator", "or", "or_eq", "private", "protected", "public",
    "reinterpret_cast", "requires", "static_cast", "template", "this", "throw", "try", "typeid",
    "typename", "using", "virtual", "wchar_t", "xor", "xor_eq", nullptr};
// gcc's predefined macros outside the implementation's names (GNU modes).
constexpr const char* const kGccMacros[] = {"linux", "unix", nullptr};

// Compares with the ASCII range itself, so the answer does not depend on the locale as
// std::isupper's does. A byte outside ASCII falls outside the range whether char is signed or not.
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Names kept for the implementation: "__" or "_" and a capital letter first
// (__FILE__, __STDC__, __func__, _Pragma ...).
bool CImplementationName(std::string_view name) {
  // The size test comes first, so name[1] exists when it is read. "__" alone already counts, while
  // "_", "_x" and "_1" stay free, because the second character must be an underscore or a capital.
  // The keywords of this form, such as _Bool, match here too, but the C word list is searched
  // earlier and is the one reported.
  return name.size() >= 2 && name[0] == '_' && (name[1] == '_' || IsUpper(name[1]));
}

// The typedef names (every name ending in "_t" is kept for types) and limit
// macros that the C listing's two headers may define.
bool IsCHeaderName(std::string_view name) {
  // The ending alone decides, so my_t is refused though no header defines it, and so is a bare
  // "_t". The size test keeps size() - 2 from wrapping round to a huge position for names of one
  // character or none, for which substr would throw.
  if (name.size() >= 2 && name.substr(name.size() - 2) == "_t") return true;
  // These stems take a suffix directly, as in SIZE_MAX or PTRDIFF_MIN. Every stem is combined with
  // every suffix, so a few names that C does not define, such as SIZE_MIN, are refused as well;
  // that is simpler than a list of the exact pairs and costs only a few usable names.
  static constexpr const char* kStems[] = {"INTPTR", "UINTPTR", "INTMAX", "UINTMAX", "PTRDIFF", "SIG_ATOMIC",
                                           "SIZE",   "WCHAR",   "WINT"};
  // These stems need a bit width before the suffix: UINT_LEAST, 16 and _MAX give UINT_LEAST16_MAX.
  // Six stems, four widths and three suffixes cover 72 names. INT_MAX is not among them, since INT
  // without a width is in neither stem table; it belongs to <limits.h>.
  static constexpr const char* kWidthStems[] = {"INT", "UINT", "INT_LEAST", "UINT_LEAST", "INT_FAST", "UINT_FAST"};
  // A name can end in only one of the three suffixes, so at most one round gets past the suffix
  // test. For INT_FAST32_MAX that is the round of _MAX: it leaves the stem INT_FAST32, which the
  // plain stems do not hold and which INT_FAST with 32 matches.
  for (const char* suffix : {"_MIN", "_MAX", "_WIDTH"}) {
    const size_t slen = std::strlen(suffix);
    // The first half also drops a name that is nothing but the suffix, so the stem below is never
    // empty. It must come before the second half, where size() - slen would wrap round for a name
    // shorter than the suffix.
    if (name.size() <= slen || name.substr(name.size() - slen) != suffix) continue;
    const std::string_view stem = name.substr(0, name.size() - slen);
    // The whole stem has to be equal, not just its end: MYSIZE_MAX leaves MYSIZE and is not
    // refused.
    for (const char* s : kStems)
      if (stem == s) return true;
    // Stem and width are joined and compared as one piece, so INT24_MAX and INT128_MAX fail
    // although they begin like a reserved name. The joined strings are temporaries that last until
    // the comparison is done.
    for (const char* s : kWidthStems)
      for (const char* bits : {"8", "16", "32", "64"})
        if (stem == std::string(s) + bits) return true;
  }
  // Reached by names with none of the suffixes, and also by those with a suffix but an unknown
  // stem, such as ROWS_MAX.
  return false;
}

// --- the lists of each syntax ---

constexpr ReservedList kNasmLists[] = {
    {"nasm", kNasmWords, kNasmFamilies, nullptr, false},
    {"nasm", nullptr, nullptr, NasmSpecial, true},
    {"yasm and fasm", kX86Instructions, nullptr, nullptr, false},
    {"yasm and fasm", kYasmFasmWords, nullptr, nullptr, false},
    {"yasm", kYasmInstructions, nullptr, nullptr, false},
    {"yasm", kYasmWords, nullptr, nullptr, false},
    {"fasm", kFasmInstructions, nullptr, nullptr, false},
    {"fasm", kFasmWords, nullptr, nullptr, false},
};
// MASM keeps every instruction name it knows as well.
constexpr ReservedList kMasmLists[] = {
    {"MASM", kMasmWords, kMasmFamilies, nullptr, false},
    {"MASM", kX86Instructions, nullptr, nullptr, false},
    {"MASM", kYasmInstructions, nullptr, nullptr, false},
    {"MASM", kFasmInstructions, nullptr, nullptr, false},
};
// The three entries apply together, as the search is given a syntax and no processor: bra is
// refused even in a listing meant for a plain 6502. The tool text of the entry is what tells the
// user under which processor option the word is taken.
constexpr ReservedList kCa65Lists[] = {
    {"ca65", kCa65Words, nullptr, nullptr, false},
    {"ca65 --cpu 65C02", kCa65C02Words, kCa65C02Families, nullptr, false},
    {"ca65 --cpu 65816", kCa65816Words, nullptr, nullptr, false},
};
// Exact words come before the rules, so a name that both would catch gets the more precise report:
// _Bool is reported as "C" and char8_t as "C++", not under the rules that match them too. C and
// C++ share one syntax, so a C++ keyword such as class is refused for every C listing. The two
// entries that have only a rule add nothing to ReservedNames.
constexpr ReservedList kCLists[] = {
    {"C", kCWords, nullptr, nullptr, false},
    {"C++", kCppWords, nullptr, nullptr, false},
    {"gcc", kGccMacros, nullptr, nullptr, false},
    {"C (for the implementation)", nullptr, nullptr, CImplementationName, true},
    {"<stddef.h> and <stdint.h>", nullptr, nullptr, IsCHeaderName, false},
};

// Ties a syntax to its lists. The span refers to one of the constant arrays above and owns
// nothing. It carries the array's length, which is why the ReservedList arrays have no end entry,
// while the word and family tables are held as bare pointers and need one.
struct SyntaxWords {
  Syntax syntax;
  // It governs words and families but not rules: a rule gets the name as it is written and has to
  // settle the question of case itself. With the present tables that makes no difference, as the
  // nasm rule looks only at dots and the C rules belong to a syntax where case counts.
  bool ignore_case;  // reserved words match in any case
  // In the order of the search, which is also the order of ReservedNames.
  std::span<const ReservedList> lists;
};

// The assemblers here match in any case and C matches exactly: MOV is refused for MASM and nasm,
// while INT is free in C, where only int is a keyword. A syntax with no row here has no reserved
// names at all, so a new syntax that keeps words needs a row as well as its tables.
constexpr SyntaxWords kSyntaxWords[] = {
    {Syntax::kMasm, true, kMasmLists},
    {Syntax::kNasm, true, kNasmLists},
    {Syntax::kCa65, true, kCa65Lists},
    {Syntax::kC, false, kCLists},
};

// Finds the row of a syntax by a plain search, as there are only four. The pointer goes into the
// constant table, so it can be kept. Null is an ordinary answer that means nothing is reserved,
// and both public functions test for it before they use the row.
const SyntaxWords* WordsOf(Syntax syntax) {
  for (const SyntaxWords& s : kSyntaxWords)
    if (s.syntax == syntax) return &s;
  return nullptr;  // classic and gas keep no names
}

// Folds ASCII capitals only, in step with IsUpper; digits, "_", "?", "@" and bytes outside ASCII
// come back as they are and so match only themselves.
char Lower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares whole words, so mov does not match movs. Both sides are folded when case is ignored,
// because the tables themselves hold capitals, as in "__DATE__": folding only the name would make
// such a word impossible to match.
bool SameWord(std::string_view a, std::string_view b, bool ignore_case) {
  // Needed before the loop, which uses one index for both views and would otherwise read past the
  // shorter one.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ignore_case ? Lower(a[i]) != Lower(b[i]) : a[i] != b[i]) return false;
  return true;
}

// Calls f with each suffix of a comma-separated list ("" included).
template <typename F>
void EachSuffix(const char* list, F f) {
  // The list must not be null, as the view is made by measuring it up to its terminator. The end
  // entry of a family table does have null suffixes, but the loops stop at its null prefix and
  // never pass it on.
  std::string_view rest(list);
  // Runs once more than there are commas. ",b,w,d" has three and gives four calls: the empty
  // suffix, then b, w and d. An empty list has none and still gives one call with the empty
  // suffix; a loop that ran only while text was left would skip it, and a family such as xmm would
  // then match nothing.
  for (;;) {
    const size_t comma = rest.find(',');
    // When no comma is left, the count is npos and substr takes all that remains, so the last
    // suffix needs no case of its own.
    f(rest.substr(0, comma));
    if (comma == std::string_view::npos) return;
    // Drops the comma along with the suffix before it. If the comma was the last character, the
    // view is now empty and the next round hands on an empty suffix.
    rest.remove_prefix(comma + 1);
  }
}

// Whether a name is the family's prefix, a number of its range and one of its suffixes. The
// numbers are written out and compared as text instead of being parsed from the name, so other
// spellings fail: r08 is not r8. For r10d the prefix r leaves "10d"; 8 and 9 do not begin it, 10
// does, and the "d" left over is in the suffix list.
bool InFamily(const NumberedNames& fam, std::string_view name, bool ignore_case) {
  const size_t plen = std::strlen(fam.prefix);
  // The name must be longer than the prefix, which leaves at least one character for the number. A
  // bare "st" is therefore no member of its family; where it is reserved, it stands in a word
  // table. The length is tested before the prefix is cut off and compared.
  if (name.size() <= plen || !SameWord(name.substr(0, plen), fam.prefix, ignore_case)) return false;
  bool found = false;
  // The search goes on after a number that fits but leaves a wrong tail, because one number can
  // begin another. For xmm12, the number 1 fits and leaves "2", which is no suffix; only 12 leaves
  // the empty tail that matches. Stopping at the first number that fits would lose the names with
  // two digits from 10 on.
  for (int n = fam.first; n <= fam.last && !found; ++n) {
    // Room enough for a 32-bit int, which takes at most 11 characters with its sign, and the
    // terminator.
    char number[16];
    std::snprintf(number, sizeof number, "%d", n);
    const std::string_view after = name.substr(plen);
    // substr stops at the end of the name, so a name with fewer characters left than the number
    // has simply compares unequal.
    if (after.substr(0, std::strlen(number)) != number) continue;
    // When the number ends the name, the start position equals the size, which substr allows: the
    // tail is empty and matches the empty suffix.
    const std::string_view tail = after.substr(std::strlen(number));
    // EachSuffix cannot be stopped early, so the result is gathered with "or". A plain assignment
    // would let a later suffix undo a match: for r8b, the w and d that follow b would set it back
    // to false.
    EachSuffix(fam.suffixes, [&](std::string_view s) { found = found || SameWord(tail, s, ignore_case); });
  }
  return found;
}

// An entry may have words, families, a rule or several of these, with null for what it lacks. They
// are alternatives, tried in turn, and one match is enough.
bool InList(const ReservedList& list, std::string_view name, bool ignore_case) {
  // The walk ends at the null pointer that closes a word table. A table without it would be read
  // past its end, so new words go before it.
  if (list.words != nullptr)
    for (const char* const* w = list.words; *w != nullptr; ++w)
      if (SameWord(name, *w, ignore_case)) return true;
  // The end of a family table is an entry with a null prefix, not a null pointer, so the prefix is
  // tested before InFamily measures it.
  if (list.families != nullptr)
    for (const NumberedNames* f = list.families; f->prefix != nullptr; ++f)
      if (InFamily(*f, name, ignore_case)) return true;
  // The null test has to come first, as most entries have no rule to call. The rule sees the name
  // unfolded, whatever ignore_case says.
  return list.rule != nullptr && list.rule(name);
}

}  // namespace

// Returns the entry itself and not just yes or no, so that a caller can say which tool keeps the
// name. With the nasm syntax, "mov" is not among nasm's own words, families or special names and
// is found in the third entry, "yasm and fasm". Null means the name is free, or that the syntax
// keeps no names. An empty name is in no table, family or rule and gives null as well.
const ReservedList* ReservedBy(Syntax syntax, std::string_view name) {
  const SyntaxWords* words = WordsOf(syntax);
  if (words == nullptr) return nullptr;
  // The first match wins and later entries are not looked at, so moving an entry can change the
  // tool reported for a word that two of them hold.
  for (const ReservedList& list : words->lists)
    if (InList(list, name, words->ignore_case)) return &list;
  return nullptr;
}

// Names come in table order, spelled as in the tables even where matching ignores case. Nothing is
// sorted or merged: for MASM, "and" comes out twice, once from its own words and once from the
// instruction names. What only a rule reserves, such as size_t in C, is absent, so a name missing
// from this result may still be refused by ReservedBy.
std::vector<ReservedName> ReservedNames(Syntax syntax) {
  std::vector<ReservedName> all;
  const SyntaxWords* words = WordsOf(syntax);
  // A syntax that keeps no names gives an empty result, not an error.
  if (words == nullptr) return all;
  for (const ReservedList& list : words->lists) {
    // Entries that have only families or a rule hold a null here, and reading through it would be
    // invalid.
    if (list.words != nullptr)
      for (const char* const* w = list.words; *w != nullptr; ++w) all.push_back({*w, list.tool});
    // Prefix, number and suffix are expanded in that nesting, so the forms of one register stay
    // together: r8, r8b, r8w, r8d, then r9. The eight numbers and four suffixes of that family
    // make 32 names.
    if (list.families != nullptr)
      for (const NumberedNames* f = list.families; f->prefix != nullptr; ++f)
        for (int n = f->first; n <= f->last; ++n)
          EachSuffix(f->suffixes, [&](std::string_view s) {
            // std::to_string writes the same decimal digits as the "%d" in InFamily, so a name
            // made here is also one that ReservedBy matches. The suffix is a view into the table's
            // text and is turned into a string to be joined to the rest.
            all.push_back({f->prefix + std::to_string(n) + std::string(s), list.tool});
          });
  }
  return all;
}

}  // namespace terevox
