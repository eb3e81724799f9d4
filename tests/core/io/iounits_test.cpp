/*
 * Checks the unit layer of the input and output system against real files, temporary streams and
 * Linux device files. A unit is first given a file name and mode by OpenIOUnitFile or
 * AssignIOUnitFile, is then opened by OpenIOUnit, which reports the outcome in status, and is
 * released by CloseIOUnit. Reads and writes go through the callbacks of the unit at the end of the
 * alias chain. ErrorOf turns a raised error into its number, with 0 for none. Units, standard
 * streams, hooks and the message sink are shared state, so the tests set up what they need first
 * and several put it back. The last test covers the lookup of data format names.
 */
#include "core/io/dataformats.h"
#include "core/base/output.h"
#include "tests/core/input_fixture.h"

namespace {

// Calls the writer callback of the resolved unit directly, so an alias may be passed. No newline
// is added: the text must carry its own.
void WriteLine(IOUnit* unit, const char* text) {
  IOUnit* u = ResolvedIOUnit(unit);
  u->writer(5, u->data, text, std::strlen(text));
}

// Takes the newline from the stream but leaves it out of the result, so an empty line and the end
// of the input both give an empty string.
std::string ReadLine(IOUnit* unit) {
  std::string s;
  IOUnit* u = ResolvedIOUnit(unit);
  for (int c; (c = u->reader(u->data, 0)) != kEndOfInput && c != '\n';) s += static_cast<char>(c);
  return s;
}

TEST_F(InputTest, AliasLoopIsError1806) {
  FindIOUnit("DEDIT", kFindCreate);
  AliasIOUnit("DATA", "DEDIT", false);
  // DATA already leads to DEDIT, so pointing DEDIT at DATA would close the circle.
  EXPECT_EQ(ErrorOf([] { AliasIOUnit("DEDIT", "DATA", false); }), 1806);
  // A longer chain is caught from its far end too.
  AliasIOUnit("COPY", "DATA", false);
  // The chain is now COPY to DATA to DEDIT. The loop shows only when it is followed for two steps
  // from COPY, not by looking at the direct target.
  EXPECT_EQ(ErrorOf([] { AliasIOUnit("DEDIT", "COPY", false); }), 1806);
  EXPECT_EQ(ErrorOf([] { AliasIOUnit("DATA", "NOSUCH", false); }), 1804);
  EXPECT_EQ(ErrorOf([] { FindIOUnit("NOSUCH", kFindMustExist); }), 1804);
  // With kFindIfHasFile an unknown name gives null, where kFindMustExist raises 1804.
  EXPECT_EQ(FindIOUnit("NOSUCH", kFindIfHasFile), nullptr);
}

TEST_F(InputTest, DeviceUnitsRefuseOpenCloseAndChange) {
  RegisterStandardUnits();
  for (const char* name : {"SCREEN", "KEYBOARD", "PRINTER"}) {
    EXPECT_EQ(ErrorOf([&] { OpenIOUnitFile(name, "x.txt", 3); }), 1805) << name;
    EXPECT_EQ(ErrorOf([&] { CloseIOUnit(FindIOUnit(name, kFindMustExist)); }), 1805) << name;
    EXPECT_EQ(ErrorOf([&] { AliasIOUnit(name, "OUTPUT", false); }), 1805) << name;
  }
  // The message names the unit and the refused operation.
  static std::string message;
  ASSERT_TRUE(OpenMessageFile(MOLV_SOURCE_DIR "/resources/molverrs.msg"));
  // The lambda can write to message without a capture only because message is static.
  const MessageSink old_sink = SetMessageSink([](const char* text) { message = text; });
  EXPECT_EQ(ErrorOf([] { OpenIOUnitFile("SCREEN", "x.txt", 3); }), 1805);
  EXPECT_EQ(message, "Unit SCREEN is a device unit: OPEN is not allowed");
  // A device unit may be the target of an alias but not its source. The message compared below
  // names SCREEN and CHANGE, so it belongs to the second call.
  EXPECT_EQ(ErrorOf([] { AliasIOUnit("DEDIT", "SCREEN", false); AliasIOUnit("SCREEN", "DEDIT", false); }), 1805);
  EXPECT_EQ(message, "Unit SCREEN is a device unit: CHANGE is not allowed");
  FindIOUnit("DEDIT", kFindCreate);
  AliasIOUnit("DATA", "DEDIT", false);
  EXPECT_EQ(ErrorOf([] { AliasIOUnit("DEDIT", "DATA", false); }), 1806);
  // The unit named first is the requested target, whose chain leads back to the unit being
  // changed.
  EXPECT_EQ(message, "Unit DATA loops to DEDIT");
  SetMessageSink(old_sink);
  CloseMessageFile();
  // The device units count as open: a request in their own access is granted.
  EXPECT_EQ(OpenIOUnit("SCREEN", 3, 0)->status, 2);
  // The access asked for must match the unit's own: SCREEN is used with 3 and KEYBOARD with 0, and
  // each refuses the other's.
  EXPECT_EQ(ErrorOf([] { OpenIOUnit("SCREEN", 0, 0); }), 1802);
  EXPECT_EQ(ErrorOf([] { OpenIOUnit("KEYBOARD", 3, 0); }), 1802);
}

TEST_F(InputTest, ModeBitsOnRealFiles) {
  struct Case {
    const char* what;
    int32_t mode;
    const char* text;
    const char* expect;
    int status;
  } cases[] = {
      {"append keeps the content", kUnitWrite | kUnitAppend, "new\n", "old line\nsecond\nnew\n", 2},
      {"create truncates", kUnitWrite | kUnitCreate, "new\n", "new\n", 3},
      {"update keeps and overwrites", kUnitWrite, "NEW", "NEW line\nsecond\n", 2},
  };
  // The file is rewritten for each case, so each starts from the same two lines. Status 2 means
  // the old content was kept, 3 that the file was made anew. In the update case the three bytes of
  // NEW replace "old" and the rest stays.
  for (const Case& c : cases) {
    WriteFile("f.txt", "old line\nsecond\n");
    OpenIOUnitFile("U", Path("f.txt").c_str(), c.mode);
    IOUnit* u = OpenIOUnit("U", c.mode, 0);
    EXPECT_EQ(u->status, c.status) << c.what;
    WriteLine(u, c.text);
    CloseIOUnit(u);
    EXPECT_EQ(ReadFile("f.txt"), c.expect) << c.what;
    // Closing also drops the file name, so the unit must be given one again before it is reopened,
    // as the loop does.
    EXPECT_TRUE(u->file.empty());
  }
  // Binary: raw bytes go out unchanged, zero bytes and CR LF included.
  const std::string bytes("A\0B\r\nC", 6);
  OpenIOUnitFile("BIN", Path("b.dat").c_str(), 7);
  IOUnit* b = OpenIOUnit("BIN", 7, 0);
  // This has to follow the open, because the stream handed to the callbacks exists only from then
  // on.
  SetIOUnitCallbacks(b, FileRawWriter, FileCharReader, b->stream);
  ASSERT_EQ(b->status, 3);
  WriteToIOUnit(b, bytes.data(), bytes.size());
  CloseIOUnit(b);
  EXPECT_EQ(ReadFile("b.dat"), bytes);
  // A text reader reads CR LF as LF and drops a lone CR.
  WriteFile("t.txt", "ab\r\ncd\re\n");
  OpenIOUnitFile("T", Path("t.txt").c_str(), 0);
  IOUnit* t = OpenIOUnit("T", 0, 0);
  EXPECT_EQ(ReadLine(t), "ab");
  EXPECT_EQ(ReadLine(t), "cde");
}

TEST_F(InputTest, UpdateFallsBackToReadingWhenUpdateIsRefused) {
  // A sysctl file of mode 0444 opens for reading but never for update, even
  // for root.
  const char* read_only = "/proc/sys/kernel/ostype";
  if (!std::filesystem::exists(read_only)) GTEST_SKIP() << "no " << read_only;
  OpenIOUnitFile("RO", read_only, kUnitWrite);
  // Status 1 stands for a unit that can only be read; an update that is granted gives 2, as in the
  // mode table above.
  EXPECT_EQ(OpenIOUnit("RO", kUnitWrite, 0)->status, 1);
}

TEST_F(InputTest, MissingFileWarnsAndFails) {
  SetIOBatchMode(true);
  // A folder would open for reading and then read as an empty file.
  std::filesystem::create_directories(dir_ / "sub");
  for (const char* name : {"missing.txt", "sub"}) {
    SCOPED_TRACE(name);
    // Cleared for each name, or the 1803 left by the first pass would satisfy the check in the
    // second.
    SetLastErrorNumber(0);
    OpenIOUnitFile("M", Path(name).c_str(), kUnitQuietFail);
    IOUnit* u = OpenIOUnit("M", kUnitQuietFail, 0);
    // The failed open returns the unit instead of raising: status 0 and a null stream tell the
    // caller, and the number is kept as the last error.
    EXPECT_EQ(u->status, 0);
    EXPECT_EQ(u->stream, nullptr);
    EXPECT_EQ(LastErrorNumber(), 1803);
  }
}

TEST_F(InputTest, LongFileNamesAreKeptWhole) {
  // A path beyond 256 characters opens when the system allows it.
  std::string sub;
  // Each part has 35 characters, so eight give 280 and the file name brings it to 288. The
  // temporary folder in front must supply the rest, which the assertion on the size makes sure of.
  for (int i = 0; i < 8; ++i) sub += "directory_level_" + std::to_string(i) + "_with_a_long_name/";
  std::filesystem::create_directories(dir_ / sub);
  const std::string deep = Path(sub + "data.txt");
  ASSERT_GT(deep.size(), 300u);
  OpenIOUnitFile("DEEP", deep.c_str(), 3);
  IOUnit* u = OpenIOUnit("DEEP", 3, 0);
  EXPECT_EQ(u->status, 3);
  EXPECT_EQ(u->file, deep);
  CloseIOUnit(u);
  EXPECT_TRUE(std::filesystem::exists(deep));
  // A name the system refuses is an open failure, never a cut name.
  const std::string bad = Path(std::string(300, 'n'));
  // Giving the name does not touch the file system yet; the refusal shows up in OpenIOUnit. Common
  // Linux file systems allow 255 bytes in one path component, and this one has 300.
  OpenIOUnitFile("BAD", bad.c_str(), 3);
  IOUnit* b = OpenIOUnit("BAD", 3, 0);
  EXPECT_EQ(b->status, 0);
  EXPECT_EQ(b->file, bad);
  EXPECT_EQ(LastErrorNumber(), 1803);
}

TEST_F(InputTest, ReadRetriesInProcedureDirectory) {
  std::filesystem::create_directories(dir_ / "procs");
  WriteFile("procs/p.src", "X\n");
  SetProcedureDirectory(Path("procs"));
  // The folder "elsewhere" is never created, so the file can only be found through the procedure
  // directory. The unit then holds the full path that worked.
  IOUnit* u = OpenSourceIOUnit("SOURCE(1)", "p.src", Path("elsewhere").c_str());
  ASSERT_GT(u->status, 0);
  EXPECT_EQ(u->file, Path("procs/p.src"));
  // A relative name goes to the default data directory.
  WriteFile("d.txt", "1\n");
  SetDefaultDataDirectory(dir_.string());
  OpenIOUnitFile("D", "d.txt", 0);
  EXPECT_EQ(OpenIOUnit("D", 0, 0)->file, Path("d.txt"));
}

TEST_F(InputTest, ModeConflictsAndUpdateReads) {
  WriteFile("f.txt", "1\n");
  OpenIOUnitFile("R", Path("f.txt").c_str(), 0);
  OpenIOUnit("R", 0, 0);
  // R is already open for reading. Asking for another access gives 1802, while asking for
  // exclusive use of an open unit gives 1845.
  EXPECT_EQ(ErrorOf([] { OpenIOUnit("R", kUnitWrite | kUnitCreate, 0); }), 1802);
  EXPECT_EQ(ErrorOf([] { OpenIOUnit("R", kUnitExclusive, 0); }), 1845);
  OpenIOUnitFile("W", Path("f.txt").c_str(), kUnitWrite);
  OpenIOUnit("W", kUnitWrite, 0);
  // A unit open for update can be read as well, so the conflict does not work both ways.
  EXPECT_EQ(ErrorOf([] { OpenIOUnit("W", 0, 0); }), 0);
  // Opening an alias opens the end of its chain.
  OpenIOUnitFile("END", Path("g.txt").c_str(), 3);
  AliasIOUnit("FRONT", "END", false);
  IOUnit* u = OpenIOUnit("FRONT", 3, 0);
  EXPECT_STREQ(u->name, "END");
  EXPECT_NE(u->stream, nullptr);
  // OPEN of a unit open on another file closes that file first.
  OpenIOUnitFile("END", Path("h.txt").c_str(), 3);
  // The same IOUnit stays in use, so u remains valid. It has the new name but no stream until the
  // next OpenIOUnit.
  EXPECT_EQ(u->stream, nullptr);
  EXPECT_EQ(u->file, Path("h.txt"));
}

TEST_F(InputTest, PermanentUnitsImposeTheirAccess) {
  RegisterStandardUnits();
  OpenIOUnitFile("LOG", Path("log.txt").c_str(), 0);
  AliasIOUnit("OUTPUT", "LOG", true);
  // LOG was declared with access 0. Becoming the target of OUTPUT gave it the access that OUTPUT
  // needs.
  EXPECT_EQ(FindIOUnit("LOG", kFindMustExist)->mode & kUnitAccessBits, 3);
  ResolveIOUnitAliases(false);
  IOUnit* log = OpenIOUnit("OUTPUT", 3, 0);
  EXPECT_STREQ(log->name, "LOG");
  EXPECT_EQ(log->status, 3);
  // A target already open in another access is a conflict named after it.
  WriteFile("in.txt", "1\n");
  OpenIOUnitFile("IN", Path("in.txt").c_str(), 0);
  OpenIOUnit("IN", 0, 0);
  EXPECT_EQ(ErrorOf([] { AliasIOUnit("OUTPUT", "IN", false); }), 1802);
  // The refused change must leave the earlier alias in place, so OUTPUT still leads to LOG.
  EXPECT_EQ(FindIOUnit("OUTPUT", kFindMustExist)->alias, log);
}

TEST_F(InputTest, AppendWithSingleUseRefusesEmptyFile) {
  WriteFile("e.txt", "");
  OpenIOUnitFile("E", Path("e.txt").c_str(), 0);
  // Unlike R above, this unit was not open before, so here 1845 does not come from an earlier use.
  EXPECT_EQ(ErrorOf([] { OpenIOUnit("E", kUnitWrite | kUnitAppend | kUnitExclusive, 0); }), 1845);
}

TEST_F(InputTest, RewindRestartsLineNumbers) {
  WriteFile("r.txt", "one\ntwo\nthree\n");
  IOUnit* u = PushFile("R", Path("r.txt"));
  SkipRawLine();
  SkipRawLine();
  EXPECT_EQ(u->line, 3);
  EXPECT_EQ(InputGetChar(), 't');
  RewindIOUnit(FindIOUnit("INPUT", kFindMustExist));  // works through the alias
  // Pushed-back characters are read before the file's own text, so anything held from the third
  // line has to go before the rewound file can deliver its first character.
  InputClearPushback();
  EXPECT_EQ(u->line, 1);
  EXPECT_EQ(u->line_offset, 0);
  EXPECT_EQ(InputGetChar(), 'o');
  SkipRawLine();
  // The 'o' is already taken; skipping drops "ne" and the newline, which moves the count from 1 to
  // 2.
  EXPECT_EQ(u->line, 2);
}

TEST_F(InputTest, CopyAndRenameFiles) {
  std::FILE* src = std::tmpfile();
  const std::string payload(1000, 'p');
  std::fwrite(payload.data(), 1, payload.size(), src);
  WriteFile("plot.dat", "head");
  std::FILE* dst = std::fopen(Path("plot.dat").c_str(), "r+b");
  // After the fwrite src stands at its end, and dst stands at its start. The expected 1004 bytes
  // therefore require that the copy reads src from the beginning and writes behind "head".
  CopyFileContents(dst, src, true);
  std::fclose(dst);
  EXPECT_EQ(ReadFile("plot.dat"), "head" + payload);
  // Graphs append to the PLOT unit's file.
  RegisterStandardUnits();
  AssignIOUnitFile("PLOT", Path("plots.dat").c_str(), 0x47);
  AppendPlotRecording(src);
  // The same recording is appended twice to show that each call reads it whole and keeps what the
  // file already holds, 2000 bytes in the end.
  AppendPlotRecording(src);
  CloseIOUnit(FindIOUnit("PLOT", kFindMustExist));
  EXPECT_EQ(ReadFile("plots.dat"), payload + payload);
  std::fclose(src);

  // A source that cannot be read is an error, not a silent short copy.
  std::FILE* unreadable = std::fopen(Path("w.dat").c_str(), "w");
  // The stream is open for writing only, so reading it fails. A read that returns nothing looks
  // like the end of the file unless the stream's error state is checked.
  std::fputs("data", unreadable);
  std::FILE* target = std::tmpfile();
  EXPECT_EQ(ErrorOf([&] { CopyFileContents(target, unreadable, true); }), 1811);
  std::fclose(unreadable);
  std::fclose(target);

  OpenIOUnitFile("N", Path("a.txt").c_str(), 3);
  IOUnit* n = OpenIOUnit("N", 3, 0);
  WriteLine(n, "first\n");
  RenameUnitFile(n, Path("b.txt").c_str());
  // The unit stays usable across the rename: the second line lands behind the first in the renamed
  // file.
  WriteLine(n, "second\n");
  CloseIOUnit(n);
  EXPECT_EQ(ReadFile("b.txt"), "first\nsecond\n");
  EXPECT_FALSE(std::filesystem::exists(Path("a.txt")));
  EXPECT_EQ(ErrorOf([&] { RenameUnitFile(n, Path("nodir/c.txt").c_str()); }), 1835);
}

TEST_F(InputTest, StandardUnitsReadAndWriteStandardStreams) {
  std::FILE* in = std::tmpfile();
  std::fputs("line one\r\nX\n", in);
  std::rewind(in);
  std::FILE* out = std::tmpfile();
  RegisterStandardUnits();
  SetStandardStreams(in, out);
  EXPECT_EQ(FindIOUnit("KEYBOARD", kFindMustExist)->mode, 0x1C0);
  EXPECT_EQ(FindIOUnit("SCREEN", kFindMustExist)->mode, 0xC3);
  EXPECT_EQ(FindIOUnit("PLOT", kFindMustExist)->mode, 0x47);
  PushInputUnit(FindIOUnit("KEYBOARD", kFindMustExist), kInputInteractive | kInputEcho);
  EXPECT_EQ(ResolvedIOUnit(FindIOUnit("INPUT", kFindMustExist)), FindIOUnit("KEYBOARD", kFindMustExist));
  std::string first;
  for (int c; (c = ReadInputChar()) != '\n';) first += static_cast<char>(c);
  EXPECT_EQ(first, "line one");
  EXPECT_EQ(ReadInputChar(), 'X');
  EXPECT_EQ(ReadInputChar(), '\n');
  EXPECT_EQ(ReadInputChar(), kEndOfInput);

  AliasIOUnit("OUTPUT", "SCREEN", false);
  ResolveIOUnitAliases(false);
  EXPECT_TRUE(IOUnitSinkWriter(5, FindIOUnit("OUTPUT", kFindMustExist), "to the screen\n"));
  EXPECT_TRUE(IOUnitSinkWriter(5, FindIOUnit("PRINTER", kFindMustExist), "printed\n"));
  // C requires a reposition or flush between writing and reading the same stream; the rewind does
  // that as well as going back to the start. SCREEN and PRINTER both wrote here, so their texts
  // follow each other.
  std::rewind(out);
  char buf[64] = {};
  // One byte less than the buffer is read, so the zero fill always leaves a terminator for the
  // string comparison.
  std::fread(buf, 1, sizeof buf - 1, out);
  EXPECT_STREQ(buf, "to the screen\nprinted\n");
  std::fclose(in);
  std::fclose(out);
}

TEST_F(InputTest, FailedWritesAreError1808AndTheSessionOutputEndsTheSession) {
  // On Linux each write to /dev/full fails as if the disk had no space left.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IONBF, 0);  // every write reaches the device
  RegisterStandardUnits();
  SetStandardStreams(stdin, full);
  AliasIOUnit("OUTPUT", "SCREEN", false);
  ResolveIOUnitAliases(false);
  SetOutputUnit(FindIOUnit("OUTPUT", kFindMustExist));
  static int exits;
  exits = 0;
  SetProgramExitHook([] { ++exits; });

  // Captured before the failing write, because the error message is expected on standard error.
  testing::internal::CaptureStderr();
  EXPECT_EQ(ErrorOf([] { OutputPrintf("lost\n"); }), 1808);
  // The output that failed cannot carry the message: standard error does.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "## " + LookupMessageText(1808) + "\n");
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(SessionOutputFailed());
  // Raised once: what is still written to that stream is dropped.
  bool flushed = true;
  EXPECT_EQ(ErrorOf([&] {
              OutputPrintf("dropped\n");
              flushed = FlushIOUnitStream(FindIOUnit("OUTPUT", kFindMustExist));
            }),
            0);
  // flushed started as true, so false proves both that the statement was reached and that the
  // flush reported failure.
  EXPECT_FALSE(flushed);

  // Any other unit raises at each failed write and leaves the session alone.
  OpenIOUnitFile("COPY", "/dev/full", kUnitWrite | kUnitCreate);
  IOUnit* copy = OpenIOUnit("COPY", kUnitWrite | kUnitCreate, 0);
  ASSERT_NE(copy->stream, nullptr);
  // setvbuf must come before any other operation on the stream. Without it the short text would
  // sit in the buffer and UnitPrintf would have no failure to see.
  std::setvbuf(copy->stream, nullptr, _IONBF, 0);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 2; ++i) EXPECT_EQ(ErrorOf([&] { UnitPrintf(copy, "x\n"); }), 1808);
  testing::internal::GetCapturedStderr();
  // Still 1 from the session output: the two failures of COPY did not ask for an exit.
  EXPECT_EQ(exits, 1);
  DeleteAllIOUnits();
  SetStandardStreams(stdin, stdout);
  EXPECT_FALSE(SessionOutputFailed());
  // Closed last, after the standard streams have been set back and no longer name it.
  std::fclose(full);
}

TEST_F(InputTest, KeyboardKeepsTheRestOfTheLineAfterAnError) {
  // The loop drops the failed statement itself; a statement after a ';' still runs.
  std::FILE* in = std::tmpfile();
  std::fputs("B;G\n", in);
  std::rewind(in);
  RegisterStandardUnits();
  SetStandardStreams(in, stdout);
  PushInputUnit(FindIOUnit("KEYBOARD", kFindMustExist), kInputInteractive);
  EXPECT_EQ(ReadInputChar(), 'B');
  ResetAfterError();  // as a raise does: the keyboard level stays
  // Only 'B' had been read when the error came, so the next character must be the ';' and not the
  // start of another line.
  EXPECT_EQ(ReadInputChar(), ';');
  EXPECT_FALSE(ResetPending());
  EXPECT_EQ(ReadInputChar(), 'G');
  std::fclose(in);
}

TEST(DataFormats, WholeTableAndErrors) {
  for (int r = 0; r < kDataFormatCount - 1; ++r) {
    const DataFormatRow& row = DataFormatTable[r];
    EXPECT_EQ(LookupDataFormat(row.key, 0), row.code) << row.key;
    EXPECT_EQ(IsBinaryDataFormat(row.code), row.binary != 0) << row.key;
  }
  struct Case {
    const char* text;
    int code;
  } cases[] = {{"(F10.2)", 9}, {"xls", 12},  {"Excel", 12}, {"EXCEL97", 12}, {"WK4", 5},  {"free", 1},
               {"prn  ", 3},   {"dri", 11},  {"Tex", 18},   {"TSD", 17},     {"odbc", 20}, {"HTML", 15}};
  // Letter case and trailing blanks do not matter, several spellings share a code (xls, Excel and
  // EXCEL97 all give 12), and a format in parentheses gives 9.
  for (const Case& c : cases) EXPECT_EQ(LookupDataFormat(c.text, 0), c.code) << c.text;
  // The second argument is the code returned when there is no text at all.
  EXPECT_EQ(LookupDataFormat(nullptr, 8), 8);
  // The default stands in only for null. An empty or blank text raises, and so does a name cut too
  // short: "free" is known but "FR" is not.
  for (const char* bad : {"FOO", "XY", "   ", "", "FR"}) EXPECT_EQ(ErrorOf([&] { LookupDataFormat(bad, 1); }), 1843) << bad;
  EXPECT_TRUE(IsBinaryDataFormat(8));
  EXPECT_FALSE(IsBinaryDataFormat(14));
  EXPECT_TRUE(IsBinaryDataFormat(10));
  EXPECT_FALSE(IsBinaryDataFormat(9));
}

}  // namespace
