// The tokens of the expression compiler: what the lexer reads (operators,
// brackets, constants, names by their symbol kind) and the markers the
// compiler pushes (argument passing kinds, in-line code, lists). The operator
// table of the function table pairs operator tokens with typed opcodes; token
// numbers above 502 never collide with an opcode.
#pragma once

namespace tok {
enum Token : int {
  T_NOTHING = 503, T_START = 504, T_END = 505, T_SKIPPED = 506,
  T_VAR = 507, T_UNDEF = 508, T_FUNCVALUE = 509, T_PARAM = 510, T_LOCAL = 511, T_OPTION = 512,
  T_REAL = 513, T_INT = 514, T_EMPTYARGS = 515, T_VARVALUE = 516, T_OPTVALUE = 517, T_SERIESENTRY = 518,
  T_PARENVALUE = 519, T_INDEXED = 520, T_STRING = 521, T_LPAREN = 522, T_RPAREN = 523,
  T_FBRACKET = 524, T_FBRACKET_CLOSE = 525, T_LBRACE = 526, T_RBRACE = 527, T_ARGSEP = 528, T_COMMA = 529,
  T_POW = 530, T_MUL = 531, T_DIV = 532, T_ADD = 533, T_SUB = 534, T_NEG = 535, T_PLUS = 536,
  T_AND = 537, T_OR = 538, T_XOR = 539, T_NOT = 540, T_EQ = 541, T_NE = 542, T_GT = 543, T_LT = 544,
  T_GE = 545, T_LE = 546, T_ASSIGN = 547, T_SHIFT = 548, T_ARROW = 549, T_AMP = 550,
  T_EMUL = 551, T_EDIV = 552, T_EPOW = 553, T_ADDEQ = 554, T_SUBEQ = 555, T_MULEQ = 556, T_DIVEQ = 557,
  T_JOIN = 558, T_JOIN2 = 559, T_JOIN3 = 560, T_LIST = 563, T_CAST = 564,
  T_M_VALUE = 565, T_M_SERIES = 566, T_M_REF = 567, T_M_SET = 568, T_M_ENTRY = 569, T_M_DECL = 570,
  T_M_WORD = 571, T_M_COMPARE = 572, T_COLON = 574, T_COLON2 = 575, T_PANEL = 576, T_LAG = 577,
  T_MAT_OPEN = 578, T_MAT_CLOSE = 579, T_ROW_OPEN = 580, T_ROW_CLOSE = 581,
  T_BUILTIN = 583, T_PROC = 584, T_USERFN = 585, T_M_INLINE = 589, T_INLINE_ARG = 590, T_M_LIST = 591,
  T_DECLARED = 592,
};
}  // namespace tok
