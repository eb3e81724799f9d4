// The reference's "Sets" lists (tools/refdoc/descriptions.txt) against what
// the instructions do: each instruction's example runs, and every reserved
// variable an instruction gives a value to must be on that instruction's list.
//
// With MOLV_SETS_AUDIT=DIR set, the program goldens of DIR (NAME.prg with its
// NAME.files folder) run too, and every instruction and variable missing from
// the lists is printed: the way to complete them after a change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "core/program/instable.h"
#include "core/workspace/reserved.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string word;
  std::set<std::string> sets;
  std::vector<std::string> example;
};

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// The instructions' blocks: their sets: names and their example: lines.
std::map<int32_t, Entry> ReadEntries() {
  std::map<int32_t, Entry> entries;
  std::ifstream in(std::string(MOLV_SOURCE_DIR) + "/tools/refdoc/descriptions.txt");
  std::string line;
  Entry* current = nullptr;
  bool in_example = false;
  while (std::getline(in, line)) {
    const std::string t = Trim(line);
    if (in_example && !t.empty() && t[0] == '|') {
      std::string kept = line.substr(line.find('|') + 1);
      if (!kept.empty() && kept[0] == ' ') kept.erase(0, 1);
      current->example.push_back(kept);
      continue;
    }
    in_example = false;
    if (t.empty() || t[0] == '#') continue;
    if (t[0] == '[') {
      std::istringstream head(t.substr(1, t.find(']') - 1));
      std::string first, second;
      head >> first >> second;
      current = first == "group" || first == "fn" ? nullptr : &entries[std::atoi(first.c_str())];
      if (current) current->word = second;
      continue;
    }
    if (!current) continue;
    if (t.rfind("sets:", 0) == 0) {
      std::istringstream names(t.substr(5));
      std::string name;
      while (names >> name) current->sets.insert(name);
    } else if (t == "example:") {
      in_example = true;
    }
  }
  return entries;
}

std::set<std::pair<int32_t, std::string>>* g_seen = nullptr;

// %PI and %NA are given their values by the reset every run starts with;
// COMPUTE gives values only through the functions it calls (%REGLOAD ...).
constexpr int32_t kCompute = 107;
void Seen(const char* name) {
  if (!g_seen || CurrentInstructionCode <= 0 || CurrentInstructionCode == kCompute) return;
  const std::string n = name;
  if (n != "%PI" && n != "%NA") g_seen->insert({CurrentInstructionCode, n});
}

// Runs a program in a fresh folder holding the examples' data as data/.
void RunIn(const fs::path& dir, const std::string& name, const std::string& text, const fs::path& files) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(fs::path(MOLV_SOURCE_DIR) / "examples" / "data", dir / "data", fs::copy_options::recursive);
  if (!files.empty() && fs::is_directory(files)) fs::copy(files, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const fs::path prg = dir / (name + ".prg");
  std::ofstream(prg) << text;
  const fs::path home = fs::current_path();
  fs::current_path(dir);
  RunProgramFile(prg.string());
  fs::current_path(home);
}

TEST(ReferenceSets, EveryReservedVariableAnInstructionSetsIsOnItsList) {
  StartSession("molvw32", "");
  const std::map<int32_t, Entry> entries = ReadEntries();
  ASSERT_FALSE(entries.empty());
  std::set<std::pair<int32_t, std::string>> seen;
  g_seen = &seen;
  const ReservedSetNotice before = SetReservedSetNotice(Seen);
  const fs::path scratch = fs::temp_directory_path() / ("molv_sets_" + std::to_string(::getpid()));
  for (const auto& [code, entry] : entries) {
    if (entry.example.empty()) continue;
    std::string text;
    for (const std::string& l : entry.example) text += l + "\n";
    RunIn(scratch, "example", text, {});
  }
  if (const char* dir = std::getenv("MOLV_SETS_AUDIT")) {
    for (const auto& f : fs::directory_iterator(dir)) {
      if (f.path().extension() != ".prg") continue;
      std::ifstream in(f.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string stem = f.path().stem().string();
      RunIn(scratch, stem, text.str(), f.path().parent_path() / (stem + ".files"));
    }
  }
  SetReservedSetNotice(before);
  g_seen = nullptr;
  fs::remove_all(scratch);
  for (const auto& [code, name] : seen) {
    auto it = entries.find(code);
    if (it == entries.end()) continue;
    EXPECT_TRUE(it->second.sets.count(name)) << "SETS " << code << " " << it->second.word << " " << name;
  }
}

}  // namespace
