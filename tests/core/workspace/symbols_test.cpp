/*
 * Exercises the symbol tables that map names to a kind, a type and a data address. SymDefine adds
 * or changes an entry, SymLookup copies one out under a chosen scope, SymFind returns the entry
 * itself, and SymDelete or a journal takes definitions away again. While a local table is current
 * its names hide global ones. Later tests cover the reserved names that ResetWorkspace installs
 * and the calls that publish results into them. Much of the checking is about what must survive
 * change: entry addresses, the order of a walk, and repeated look-ups that may be remembered.
 */
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/base/missing.h"
#include "core/base/names.h"
#include "core/base/typecodes.h"
#include "tests/core/workspace_fixture.h"

namespace {

using SymbolsTest = WorkspaceTest;

// Walks the global table from its start, passing null for the details it doesn't need. The count
// includes reserved names, so callers compare two counts rather than expect a fixed one. It
// restarts the shared walk and must not be called in the middle of another.
int CountGlobals() {
  int n = 0;
  SymIterBegin();
  while (SymIterNext(nullptr, nullptr, nullptr, nullptr)) ++n;
  return n;
}

TEST_F(SymbolsTest, TablesAndCaseBlindLookup) {
  EXPECT_EQ(SymTableBuckets(GlobalSymbolTable()), 500);
  EXPECT_EQ(SymTableBuckets(NewLocalTable()), 40);
  EXPECT_EQ(SymbolHash("gdp", 500), SymbolHash("GDP", 500));
  // The hash is the sum of the upper-case character codes modulo the number of buckets. Trailing
  // blanks add nothing, so a padded and an unpadded name land in the same bucket.
  EXPECT_EQ(SymbolHash("AB   ", 500), (65 + 66) % 500);

  double gdp = 1;
  SymDefine("gdp", kSymVariable, kTypeReal, &gdp, kDefineGlobal);
  SymbolEntry e;
  ASSERT_TRUE(SymLookup("GDP", &e, kLookupAll));
  EXPECT_EQ(e.data, &gdp);
  EXPECT_EQ(e.kind, kSymVariable);
  EXPECT_EQ(e.type, kTypeReal);
  EXPECT_FALSE(e.reserved);
  // Entries hold their names in upper case and padded with blanks, so comparing e.name with a
  // short name needs the padding.
  EXPECT_STREQ(e.name, "GDP             ");
  EXPECT_TRUE(SymLookup("Gdp", nullptr, kLookupGlobal));
  // A local look-up does not fall back to the global table.
  EXPECT_FALSE(SymLookup("GDP", nullptr, kLookupLocal));
  EXPECT_FALSE(SymLookup("GNP", nullptr, kLookupAll));
}

TEST_F(SymbolsTest, RedefinitionKeepsOneEntry) {
  const int before = CountGlobals();
  int32_t i = 0;
  double r = 0;
  SymDefine("V", kSymVariable, kTypeInteger, &i, kDefineGlobal);
  // Defining the name again overwrites kind, type and data in the existing entry, so the count
  // rises by one for the two calls.
  SymDefine("v", kSymProcedure, kTypeReal, &r, kDefineGlobal);
  EXPECT_EQ(CountGlobals(), before + 1);
  SymbolEntry e;
  ASSERT_TRUE(SymLookup("V", &e, kLookupGlobal));
  EXPECT_EQ(e.kind, kSymProcedure);
  EXPECT_EQ(e.type, kTypeReal);
  EXPECT_EQ(e.data, &r);
}

TEST_F(SymbolsTest, SharedBucketsFindAndDeleteEveryName) {
  // Character sums 131, 131 and 631: one bucket of the global table.
  const char* names[] = {"AB", "BA", "AAAAAAAXX"};
  int data[3];
  for (int k = 0; k < 3; ++k) SymDefine(names[k], kSymVariable, kTypeInteger, &data[k], kDefineGlobal);
  // The third name sums to 7 * 65 + 2 * 88 = 631, and 631 % 500 = 131, the bucket of AB and BA.
  // Without this collision the test would not reach the chain handling.
  ASSERT_EQ(SymbolHash(names[0], 500), SymbolHash(names[2], 500));
  for (int k = 0; k < 3; ++k) {
    SymbolEntry e;
    ASSERT_TRUE(SymLookup(names[k], &e, kLookupGlobal)) << names[k];
    EXPECT_EQ(e.data, &data[k]);
  }
  // The bucket's first entry goes: the rest stay findable, where they were
  // (an entry's address is held across other definitions and deletions).
  SymbolEntry* const ba = SymFind("BA", nullptr, GlobalSymbolTable());
  EXPECT_TRUE(SymDelete("ab"));
  EXPECT_FALSE(SymLookup("AB", nullptr, kLookupGlobal));
  // Deleting the head of the chain must relink it, not copy the next entry into its place, or the
  // address held in ba would refer to something else.
  EXPECT_EQ(SymFind("BA", nullptr, GlobalSymbolTable()), ba);
  EXPECT_EQ(ba->data, &data[1]);
  // A name defined after the deletion comes last in the bucket's chain.
  SymDefine("AB", kSymVariable, kTypeInteger, &data[0], kDefineGlobal);
  std::vector<std::string> chain;
  char name[kNameLength + 1];
  SymIterBegin();
  // The walk gives names without padding. Keeping those that hash like AB leaves the contents of
  // one bucket in chain order.
  while (SymIterNext(name, nullptr, nullptr, nullptr))
    if (SymbolHash(name, 500) == SymbolHash("AB", 500)) chain.push_back(name);
  ASSERT_GE(chain.size(), 3u);  // after the reserved names of the bucket
  // Reserved names of the bucket were defined earlier and come first, so the comparison takes the
  // last three.
  EXPECT_EQ(std::vector<std::string>(chain.end() - 3, chain.end()), (std::vector<std::string>{"BA", "AAAAAAAXX", "AB"}));
  EXPECT_TRUE(SymDelete("AB"));
  EXPECT_TRUE(SymLookup("AAAAAAAXX", nullptr, kLookupGlobal));
  // The chain is taken down from its tail: AB, then AAAAAAAXX, then BA. What remains must be
  // findable after each step, and a second deletion of BA reports false.
  EXPECT_TRUE(SymDelete("AAAAAAAXX"));
  EXPECT_TRUE(SymLookup("BA", nullptr, kLookupGlobal));
  EXPECT_TRUE(SymDelete("BA"));
  EXPECT_FALSE(SymDelete("BA"));
  // The emptied bucket takes new names again.
  SymDefine("BA", kSymVariable, kTypeInteger, &data[1], kDefineGlobal);
  EXPECT_TRUE(SymLookup("BA", nullptr, kLookupGlobal));
}

TEST_F(SymbolsTest, ManyNamesOfOneShapeStayFindableInBucketOrder) {
  // Names like C0 ... C19999 fall into a few dozen buckets of the character
  // sum; the index finds each, deletions keep the rest, and a walk of the
  // table still goes bucket by bucket, each chain in the order of definition.
  constexpr int kNames = 20000;
  std::vector<int32_t> data(kNames);
  std::vector<std::string> names;
  for (int k = 0; k < kNames; ++k) {
    names.push_back("C" + std::to_string(k));
    SymDefine(names.back().c_str(), kSymVariable, kTypeInteger, &data[size_t(k)], kDefineGlobal);
  }
  // This removes C0, C3, C6 and so on, a third of the names, spread over the shared buckets.
  for (int k = 0; k < kNames; k += 3) ASSERT_TRUE(SymDelete(names[size_t(k)].c_str()));
  SymDefine("c3", kSymVariable, kTypeReal, &data[0], kDefineGlobal);  // a deleted name comes back, last in its chain
  for (int k = 0; k < kNames; ++k) {
    SymbolEntry e;
    // A name should be found unless its number is a multiple of 3, with C3 as the exception
    // because it was defined again.
    const bool present = k % 3 != 0 || k == 3;
    ASSERT_EQ(SymLookup(names[size_t(k)].c_str(), &e, kLookupGlobal), present) << names[size_t(k)];
    // C3 must give the address from its second definition, which shows that the index does not
    // lead to the deleted entry.
    if (present) { EXPECT_EQ(e.data, k == 3 ? &data[0] : &data[size_t(k)]); }
  }
  std::vector<std::string> walked;
  char name[17];
  SymIterBegin();
  // The digit test leaves out reserved names that also begin with C, such as CONSTANT.
  while (SymIterNext(name, nullptr, nullptr, nullptr))
    if (name[0] == 'C' && name[1] >= '0' && name[1] <= '9') walked.push_back(name);
  std::vector<std::string> expected;
  // The expected walk is built without the table: bucket by bucket, with names in rising number,
  // which is the order they were defined in.
  for (int32_t bucket = 0; bucket < kGlobalBuckets; ++bucket) {
    for (int k = 0; k < kNames; ++k)
      if (k % 3 != 0 && SymbolHash(names[size_t(k)].c_str(), kGlobalBuckets) == bucket) expected.push_back(names[size_t(k)]);
    // C3 is skipped by the loop above and added after it, because its second definition came after
    // all the others.
    if (SymbolHash("C3", kGlobalBuckets) == bucket) expected.push_back("C3");
  }
  EXPECT_EQ(walked, expected);
}

TEST_F(SymbolsTest, LocalNamesShadowGlobalsWhileCompiling) {
  static int localUses = 0, globalUses = 0;
  // The counters are static because the hook is a lambda without captures.
  SetSymbolUseHook([](SymbolEntry*, bool local) { ++(local ? localUses : globalUses); });
  double global = 0;
  int32_t slot = 3;
  SymDefine("X", kSymVariable, kTypeReal, &global, kDefineGlobal);
  SymDefine("G", kSymVariable, kTypeReal, &global, kDefineGlobal);
  SymbolTable* local = NewLocalTable();
  SetCurrentLocalTable(local);
  // The local X takes the place of the global one for kLookupAll, while kLookupGlobal still
  // reaches the global entry.
  SymDefine("X", kSymParamByValue, kTypeInteger, &slot, kDefineLocal);
  SymbolEntry e;
  ASSERT_TRUE(SymLookup("X", &e, kLookupAll));
  EXPECT_EQ(e.kind, kSymParamByValue);
  EXPECT_EQ(localUses, 1);
  ASSERT_TRUE(SymLookup("X", &e, kLookupGlobal));
  EXPECT_EQ(e.kind, kSymVariable);
  ASSERT_TRUE(SymLookup("G", &e, kLookupAll));
  // The two global uses are X asked for directly and G found after the local table had no such
  // name. The failed local look-up of G below adds nothing.
  EXPECT_EQ(globalUses, 2);
  EXPECT_FALSE(SymLookup("G", &e, kLookupLocal));
  // Taking the local table away ends the compiling state, so X means the global again and its use
  // is no longer counted.
  SetCurrentLocalTable(nullptr);
  ASSERT_TRUE(SymLookup("X", &e, kLookupAll));
  EXPECT_EQ(e.kind, kSymVariable);
  EXPECT_EQ(globalUses, 2);  // uses are only recorded while compiling
}

// A name looked up again and again gives what a fresh look-up gives after
// every change between: a local of the name made, the global deleted and
// made again, redefined in place, a failed procedure, a new local table,
// undone definitions and a new global table; uses are still reported.
TEST_F(SymbolsTest, RepeatedLookupsFollowEveryChange) {
  static int globalUses = 0;
  SetSymbolUseHook([](SymbolEntry*, bool local) { globalUses += !local; });
  double a = 0, b = 0;
  int32_t slot = 1;
  const auto lookup = [](const char* name) {
    SymbolEntry e{};
    SymLookup(name, &e, kLookupAll);  // twice: the second may be remembered
    // An absent name comes back as kind 0 with null data, so one comparison covers both presence
    // and content.
    return SymLookup(name, &e, kLookupAll) ? std::make_pair(e.kind, e.data) : std::make_pair(int16_t{0}, (void*)nullptr);
  };
  SymDefine("S", kSymVariable, kTypeReal, &a, kDefineGlobal);
  EXPECT_EQ(lookup("S"), std::make_pair(int16_t{kSymVariable}, (void*)&a));
  SymbolTable* local = NewLocalTable();
  SetCurrentLocalTable(local);
  // Reset here so that the count covers just the next two look-ups.
  globalUses = 0;
  EXPECT_EQ(lookup("S").second, &a);
  // Both look-ups must be reported. A remembered answer that skipped the hook would give 1.
  EXPECT_EQ(globalUses, 2);
  SymDefine("S", kSymParamByValue, kTypeInteger, &slot, kDefineLocal);
  EXPECT_EQ(lookup("S"), std::make_pair(int16_t{kSymParamByValue}, (void*)&slot));
  SetCurrentLocalTable(nullptr);
  EXPECT_EQ(lookup("S").second, &a);
  // The entry stays where it is and only its contents change, so a remembered copy of the data
  // would still give the address of a.
  SymDefine("S", kSymVariable, kTypeReal, &b, kDefineGlobal);  // in place
  EXPECT_EQ(lookup("S").second, &b);
  ASSERT_TRUE(SymDelete("S"));
  EXPECT_EQ(lookup("S").first, 0);
  SymDefine("T", kSymVariable, kTypeReal, &a, kDefineGlobal);  // may take S's old entry
  SymDefine("S", kSymVariable, kTypeReal, &b, kDefineGlobal);
  EXPECT_EQ(lookup("S").second, &b);
  EXPECT_EQ(lookup("T").second, &a);
  SymbolEntry* t = SymFind("T", nullptr, GlobalSymbolTable());
  // The kind is changed through the entry's address without any table call. The look-up therefore
  // has to test the kind each time, even when it remembers the entry.
  t->kind = kSymProcedureFailed;
  EXPECT_EQ(lookup("T").first, 0);
  t->kind = kSymVariable;
  SetCurrentLocalTable(NewLocalTable());
  EXPECT_EQ(lookup("T").second, &a);
  std::vector<SymbolChange> changes;
  SetSymbolJournal(GlobalSymbolTable(), &changes);
  SymDefine("U", kSymVariable, kTypeReal, &a, kDefineGlobal);
  EXPECT_EQ(lookup("U").second, &a);
  SetSymbolJournal(nullptr, nullptr);
  // Undoing removes U behind the back of a look-up that has just found it, so a remembered entry
  // must be dropped here too.
  UndoSymbolChanges(GlobalSymbolTable(), changes);
  EXPECT_EQ(lookup("U").first, 0);
  SetCurrentLocalTable(nullptr);
  // S was still defined in the old table, so a remembered entry would outlive the table it came
  // from.
  NewGlobalTable();
  EXPECT_EQ(lookup("S").first, 0);
  SetSymbolUseHook(nullptr);
}

TEST_F(SymbolsTest, JournalUndoesDefinitionsOfItsTableOnly) {
  // AB, BA and ABP share bucket 11 of a local table (character sums 131 and 211).
  SymbolTable* local = NewLocalTable();
  SetCurrentLocalTable(local);
  double a = 0, b = 0, g = 0;
  SymDefine("AB", kSymLocalVariable, kTypeReal, &a, kDefineLocal);
  std::vector<SymbolChange> changes;
  SetSymbolJournal(local, &changes);
  SymDefine("BA", kSymLocalVariable, kTypeReal, &b, kDefineLocal);
  SymDefine("ABP", kSymParamByValue, kTypeInteger, &b, kDefineLocal);
  SymDefine("AB", kSymParamByValue, kTypeInteger, &b, kDefineLocal);
  SymDefine("AB", kSymOptionSwitch, kTypeInteger, &g, kDefineLocal);
  SymDefine("GLOB", kSymVariable, kTypeReal, &g, kDefineGlobal);
  // The four local definitions are recorded, including both changes to AB. GLOB goes to the global
  // table, which this journal doesn't watch.
  EXPECT_EQ(changes.size(), 4u);
  // AB was changed twice, so the changes must be undone newest first. The last step then restores
  // the local variable, while going forwards would end on the by-value parameter.
  UndoSymbolChanges(local, changes);
  EXPECT_TRUE(changes.empty());
  SymbolEntry e;
  ASSERT_TRUE(SymLookup("AB", &e, kLookupLocal));
  EXPECT_EQ(e.kind, kSymLocalVariable);
  EXPECT_EQ(e.type, kTypeReal);
  EXPECT_EQ(e.data, &a);
  EXPECT_FALSE(SymLookup("BA", nullptr, kLookupLocal));
  EXPECT_FALSE(SymLookup("ABP", nullptr, kLookupLocal));
  EXPECT_TRUE(SymLookup("GLOB", nullptr, kLookupGlobal));
  // A new name at the head of a bucket with a chain behind it, undone newest first.
  SymbolTable* other = NewLocalTable();
  SetCurrentLocalTable(other);
  SetSymbolJournal(other, &changes);
  SymDefine("BA", kSymLocalVariable, kTypeReal, &b, kDefineLocal);
  SymDefine("AB", kSymLocalVariable, kTypeReal, &a, kDefineLocal);
  // AB is removed first and then BA, the head, so the bucket ends up empty. The definition of AB
  // that follows shows that it takes names again.
  UndoSymbolChanges(other, changes);
  EXPECT_FALSE(SymLookup("BA", nullptr, kLookupLocal));
  EXPECT_FALSE(SymLookup("AB", nullptr, kLookupLocal));
  SymDefine("AB", kSymLocalVariable, kTypeReal, &a, kDefineLocal);
  EXPECT_TRUE(SymLookup("AB", nullptr, kLookupLocal));
  // The journal refers to a vector local to this test, so it is detached before the vector goes
  // out of scope.
  SetSymbolJournal(nullptr, nullptr);
  SetCurrentLocalTable(nullptr);
}

TEST_F(SymbolsTest, FailedProcedureCountsAsAbsent) {
  SymDefine("PROC1", kSymProcedureFailed, 0, nullptr, kDefineGlobal);
  EXPECT_FALSE(SymLookup("PROC1", nullptr, kLookupAll));
  // The entry is still in the table: SymFind returns it whatever its kind, while SymLookup treats
  // a failed procedure as not defined.
  EXPECT_NE(SymFind("PROC1", nullptr, GlobalSymbolTable()), nullptr);
}

TEST_F(SymbolsTest, FindOrCreateVariableByType) {
  auto* x = static_cast<double*>(FindOrCreateVariable("X", kTypeReal));
  // A new real variable starts as missing, and asking again in another letter case gives the same
  // address rather than a new value.
  EXPECT_TRUE(IsMissing(*x));
  EXPECT_EQ(FindOrCreateVariable("x", kTypeReal), x);
  // Error 101 covers both a variable of another type and, as with P below, a name that isn't a
  // variable at all.
  EXPECT_EQ(ErrorCode([] { FindOrCreateVariable("X", 0x42); }), 101);
  EXPECT_EQ(ErrorCode([] { FindOrCreateVariable("%BETA", 0x22); }), 101);
  SymDefine("P", kSymProcedure, 0, nullptr, kDefineGlobal);
  EXPECT_EQ(ErrorCode([] { FindOrCreateVariable("P", kTypeInteger); }), 101);

  struct Case {
    uint16_t type;
    const char* name;
  };
  for (Case c : {Case{0x12, "VV"}, Case{0x42, "SS"}, Case{0x232, "RS"}}) {
    void* obj = FindOrCreateVariable(c.name, c.type);
    char name[33];
    ObjectGetName(obj, name);
    EXPECT_STREQ(name, c.name);  // defining a variable names its object
  }
  EXPECT_EQ(*static_cast<int32_t*>(FindOrCreateVariable("N", kTypeInteger)), 0);
  // The string is built with an explicit length of 16, because a label is a fixed-width field and
  // need not end in a null character.
  EXPECT_EQ(std::string(static_cast<char*>(FindOrCreateVariable("L", kTypeLabel)), 16), std::string(16, ' '));
  EXPECT_EQ(NewVariableObject(0x62, kPoolSub), nullptr);  // MATRIX makes nothing
  EXPECT_EQ(DoForElementSize(kTypeReal), 8);
  EXPECT_EQ(DoForElementSize(kTypeLabel), 16);
  EXPECT_EQ(DoForElementSize(kTypeInteger), 4);
  // For object types the element is a pointer, so its size is that of an address and not of the
  // object behind it.
  EXPECT_EQ(DoForElementSize(0x22), 8);  // an object's address
}

TEST_F(SymbolsTest, SymbolListNoticeOnlyForProgramDefinitions) {
  int32_t v = 0;
  SymDefine("A1", kSymVariable, kTypeInteger, &v, kDefineGlobal);
  // A plain global definition stays silent. Just the one made with kDefineFromProgram raises the
  // notice.
  EXPECT_EQ(g_symbolNotices, 0);
  SymDefine("A2", kSymVariable, kTypeInteger, &v, kDefineFromProgram);
  EXPECT_EQ(g_symbolNotices, 1);
}

TEST_F(SymbolsTest, KindTexts) {
  char text[64];
  struct Case {
    int kind;
    uint16_t type;
    const char* text;
  };
  // For variables the text comes from the type, and type 0 reads as a reserved name. For
  // procedures and functions the kind decides.
  for (Case c : {Case{kSymProcedure, 0, "PROCEDURE"}, Case{kSymBuiltinFunction, 12, "FUNCTION"},
                 Case{kSymUserFunction, 2, "User Function"}, Case{kSymVariable, 0x32, "SYMMETRIC"},
                 Case{kSymVariable, 0x42, "SERIES"}, Case{kSymVariable, 0, "Reserved Name"}}) {
    SymKindText(c.kind, c.type, text);
    EXPECT_STREQ(text, c.text);
  }
}

TEST_F(SymbolsTest, ReservedNamesAfterReset) {
  ASSERT_EQ(kReservedVariableCount, 109);
  std::set<std::string> seen;
  for (int k = 0; k < kReservedVariableCount; ++k) {
    const ReservedVariable& r = kReservedVariables[k];
    // insert reports false for a name already in the set, so a duplicate in the table fails here
    // by name.
    EXPECT_TRUE(seen.insert(r.name).second) << r.name;
    SymbolEntry e;
    ASSERT_TRUE(SymLookup(r.name, &e, kLookupGlobal)) << r.name;
    EXPECT_EQ(e.kind, kSymVariable);
    EXPECT_EQ(e.type, r.type) << r.name;
    EXPECT_TRUE(e.reserved);
  }
  SymbolEntry e;
  SymLookup("%PI", &e, kLookupGlobal);
  EXPECT_EQ(*static_cast<double*>(e.data), 3.141592653589793);
  SymLookup("%NA", &e, kLookupGlobal);
  EXPECT_TRUE(IsMissing(*static_cast<double*>(e.data)));
  SymLookup("T", &e, kLookupGlobal);
  // T is bound to the address of CurrentEntry, so reading T gives the live value rather than a
  // copy that would need updating.
  EXPECT_EQ(e.data, &CurrentEntry);
  SymLookup("%MVGAVGE", &e, kLookupGlobal);
  // These names carry a series number in the data field in place of an address, so they must be
  // read with SymDataNumber and never dereferenced.
  EXPECT_EQ(SymDataNumber(e), -32762);
  SymLookup("%GARCHV", &e, kLookupGlobal);
  EXPECT_EQ(SymDataNumber(e), -32760);
  SymLookup("TO", &e, kLookupGlobal);
  EXPECT_EQ(SymDataNumber(e), -32766);
  SymLookup("CONSTANT", &e, kLookupGlobal);
  // The constant is series number 0, which as a data address is null.
  EXPECT_EQ(e.data, nullptr);
  SymLookup("%RESIDS", &e, kLookupGlobal);
  EXPECT_EQ(e.data, ResidsSeries());
  SymLookup("%THEIL", &e, kLookupGlobal);
  EXPECT_EQ(static_cast<ArrayDescriptor*>(e.data)->elementType, 0x22);
  EXPECT_STREQ(static_cast<ArrayDescriptor*>(e.data)->name, "%THEIL");

  // A reset forgets user names and restores the reserved ones.
  FindOrCreateVariable("MINE", kTypeReal);
  // Changing %PI first makes the check meaningful: the reset has to restore the value as well as
  // the name.
  SetReservedValue("%PI", 3.0);
  ResetWorkspace();
  EXPECT_FALSE(SymLookup("MINE", nullptr, kLookupGlobal));
  SymLookup("%PI", &e, kLookupGlobal);
  EXPECT_EQ(*static_cast<double*>(e.data), 3.141592653589793);
}

TEST_F(SymbolsTest, BuiltinsAndErrCodeBindings) {
  static int32_t lastError = 0;
  SetBuiltinNamesHook([] { SymDefine("ABS", kSymBuiltinFunction, 7, nullptr, kDefineReserved); });
  SetErrCodeAddressHook([] { return &lastError; });
  // The names are defined and bound during the reset, so both hooks have to be installed before
  // it.
  ResetWorkspace();
  SymbolEntry e;
  ASSERT_TRUE(SymLookup("abs", &e, kLookupGlobal));
  EXPECT_EQ(e.kind, kSymBuiltinFunction);
  SymLookup("%ERRCODE", &e, kLookupGlobal);
  EXPECT_EQ(e.data, &lastError);
  lastError = 1504;
  // The entry holds the address of lastError, so a later change shows without a new look-up.
  EXPECT_EQ(*static_cast<int32_t*>(e.data), 1504);
  SetBuiltinNamesHook(nullptr);
  SetErrCodeAddressHook(nullptr);
  // By default %ERRCODE reads the error layer's last error number.
  ResetWorkspace();
  SymLookup("%ERRCODE", &e, kLookupGlobal);
  EXPECT_EQ(e.data, LastErrorNumberAddress());
  // Raising an error, 504 for an invalid series number, must show through the entry fetched before
  // it happened.
  ErrorCode([] { SeriesByNumber(-9); });
  EXPECT_EQ(*static_cast<int32_t*>(e.data), 504);
}

// Reads the current value of a reserved real variable. The look-up result isn't tested, so the
// name must exist and be of type REAL. The two helpers below make the same demand for integers and
// arrays.
double RealOf(const char* name) {
  SymbolEntry e;
  SymLookup(name, &e, kLookupGlobal);
  return *static_cast<double*>(e.data);
}
int32_t IntOf(const char* name) {
  SymbolEntry e;
  SymLookup(name, &e, kLookupGlobal);
  return *static_cast<int32_t*>(e.data);
}
ArrayDescriptor* ArrayOf(const char* name) {
  SymbolEntry e;
  SymLookup(name, &e, kLookupGlobal);
  return static_cast<ArrayDescriptor*>(e.data);
}

TEST_F(SymbolsTest, PublishingReservedVariables) {
  SetReservedValue("%RSS", 12.5);
  SetReservedValue("%NOBS", 40);
  // Values are converted to the type of the variable: an integer -3 is stored as -3.0, 7.9 becomes
  // 7 in an integer variable, and a missing value becomes 0 there.
  SetReservedValue("%LOGL", int32_t{-3});
  SetReservedValue("%NREG", 7.9);
  SetReservedValue("%NDF", MissingValue);
  const double fstat = 4.25;
  const int32_t iters = 11;
  // This form takes an address, so the caller must point to the type the variable has: a double
  // for %FSTAT and an int32_t for %ITERS.
  SetReservedScalar("%FSTAT", &fstat);
  SetReservedScalar("%ITERS", &iters);
  EXPECT_EQ(RealOf("%RSS"), 12.5);
  EXPECT_EQ(IntOf("%NOBS"), 40);
  EXPECT_EQ(RealOf("%LOGL"), -3.0);
  EXPECT_EQ(IntOf("%NREG"), 7);
  EXPECT_EQ(IntOf("%NDF"), 0);
  EXPECT_EQ(RealOf("%FSTAT"), 4.25);
  EXPECT_EQ(IntOf("%ITERS"), 11);
  SetReservedValue("%BETA", 1.0);  // an array: left alone
  EXPECT_EQ(ArrayOf("%BETA")->data, nullptr);

  const double beta[] = {0.5, 1.5, 2.5};
  SetReservedMatrix("%BETA", 3, 1, beta);
  EXPECT_EQ(*static_cast<double*>(GetVectorElement(ArrayOf("%BETA"), 3)), 2.5);
  const double xx[] = {4, 1, 9};  // packed 2 x 2
  SetReservedMatrix("%XX", 2, 2, xx);
  // A symmetric matrix is stored as one triangle: 4 is element (1,1), 1 is (2,1) and 9 is (2,2).
  // Asking for (1,2) must find the value at (2,1).
  EXPECT_EQ(*static_cast<double*>(GetSymmetricElement(ArrayOf("%XX"), 1, 2)), 1.0);
  EXPECT_EQ(ArrayOf("%XX")->rows, 2);
  const Complex z[] = {{1, 2}, {3, 4}};
  SetReservedMatrix("%Z", 1, 2, z);
  EXPECT_EQ(static_cast<Complex*>(GetMatrixElement(ArrayOf("%Z"), 1, 2))->im, 4.0);

  // An alias shows the data without copying; a later matrix never writes into it.
  double coeff[6] = {1, 2, 3, 4, 5, 6};
  SetReservedArrayAlias("%COEFF", 3, 2, coeff);
  ArrayDescriptor* c = ArrayOf("%COEFF");
  EXPECT_EQ(c->data, coeff);
  EXPECT_TRUE(c->outsideData);
  // Matrices are stored by column. With three rows, element (1,2) is the fourth value, 4.0.
  EXPECT_EQ(*static_cast<double*>(GetMatrixElement(c, 1, 2)), 4.0);
  const double other[6] = {9, 9, 9, 9, 9, 9};
  // The new matrix also has six values and would fit in the old block. It must still get storage
  // of its own, because that block belongs to the caller.
  SetReservedMatrix("%COEFF", 2, 3, other);
  EXPECT_FALSE(c->outsideData);
  EXPECT_NE(c->data, coeff);
  EXPECT_EQ(coeff[0], 1.0);
  EXPECT_EQ(*static_cast<double*>(GetMatrixElement(c, 2, 3)), 9.0);
}

TEST_F(SymbolsTest, PublishingAnUndefinedNameIsReportedAndStoresNothing) {
  static std::string message;
  SetReservedMessageHook([](const char* text) { message = text; });
  SetReservedValue("%NOSUCH", 1.0);
  EXPECT_EQ(message, "Program Error - %NOSUCH not Defined");
  message.clear();
  // A null source is enough here because the undefined name is reported before any element is
  // read.
  SetReservedMatrix("%NOSUCH2", 1, 1, nullptr);
  EXPECT_EQ(message, "Program Error - %NOSUCH2 not Defined");
  SetReservedMessageHook(nullptr);
}

}  // namespace
