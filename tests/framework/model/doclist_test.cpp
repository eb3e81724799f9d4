/*
 * Checks a document roster that keeps its members in two linked orders, by creation and by
 * activation, and can close a document together with those it owns. A test subclass overrides the
 * notification, activation and close calls and writes them to a log, so the tests can compare the
 * exact sequence of calls as well as the resulting orders. Documents enter through Add, which sets
 * the owner and registers them, and leave when a close unregisters them or a test does so itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/model/doclist.h"

namespace {
struct Doc : DocumentNode {
  explicit Doc(std::string n) : name(std::move(n)) {}
  std::string name;
  bool refuse = false;
};

// Records activations and closes; a closed document leaves the roster.
class Roster : public DocumentRoster {
 public:
  std::vector<std::string> log;
  std::vector<bool> present;
  // Owns the documents for the whole life of the roster. Unregistering does not free one, so a
  // test can still use its pointer afterwards.
  std::vector<std::unique_ptr<Doc>> docs;

  Doc* Add(const std::string& name, Doc* owner = nullptr) {
    docs.push_back(std::make_unique<Doc>(name));
    Doc* d = docs.back().get();
    d->SetOwner(owner);
    Register(d);
    return d;
  }
  // One-letter names turn either order into a short string: "cba" by activation means c was
  // activated last.
  std::string Order(bool activation) const {
    std::string s;
    for (DocumentNode* d = activation ? FirstActivated() : First(); d;
         d = activation ? d->NextActivated() : d->NextCreated())
      s += static_cast<Doc*>(d)->name;
    return s;
  }
  std::string ActiveName() const { return Active() ? static_cast<Doc*>(Active())->name : "-"; }

 protected:
  void OnDocumentsPresent(bool on) override { present.push_back(on); }
  void DeactivateDocument(DocumentNode* d) override { log.push_back("-" + static_cast<Doc*>(d)->name); }
  void ActivateDocument(DocumentNode* d) override { log.push_back("+" + static_cast<Doc*>(d)->name); }
  // A refusal returns before Unregister, so the document stays in both orders; the log line is
  // written either way.
  bool CloseOne(DocumentNode* node) override {
    Doc* d = static_cast<Doc*>(node);
    log.push_back("close " + d->name);
    if (d->refuse) return false;
    Unregister(d);
    return true;
  }
};

TEST(DocumentRoster, CreationAndActivationOrder) {
  Roster r;
  Doc* a = r.Add("a");
  Doc* b = r.Add("b");
  Doc* c = r.Add("c");
  EXPECT_EQ(r.present, std::vector<bool>{true});
  EXPECT_TRUE(r.MenusChanged());
  EXPECT_EQ(r.Order(false), "abc");
  EXPECT_EQ(r.ActiveName(), "-");  // registered, not yet activated
  r.SetActive(b);
  r.SetActive(c);
  r.SetActive(c);  // already active: nothing
  EXPECT_EQ(r.log, (std::vector<std::string>{"+b", "-b", "+c"}));
  // An activation moves the document to the front; a was never activated and so stays behind b.
  EXPECT_EQ(r.Order(true), "cba");
  r.ActivateNext();  // after the last comes the first
  EXPECT_EQ(r.ActiveName(), "a");
  r.ActivateNext();
  EXPECT_EQ(r.ActiveName(), "b");
  // From cba, a moves to the front giving acb, then b giving bac.
  EXPECT_EQ(r.Order(true), "bac");

  // Removing the active document activates the one used before it, without
  // deactivating the one that goes.
  r.log.clear();
  r.Unregister(b);
  EXPECT_EQ(r.log, std::vector<std::string>{"+a"});
  EXPECT_EQ(r.Order(false), "ac");
  EXPECT_EQ(r.Order(true), "ac");
  r.Unregister(c);
  EXPECT_EQ(r.ActiveName(), "a");
  r.Unregister(a);
  EXPECT_EQ(r.ActiveName(), "-");
  // The first registration and the last removal are announced, not the ones between.
  EXPECT_EQ(r.present, (std::vector<bool>{true, false}));
  r.Unregister(a);  // not registered: nothing
  EXPECT_EQ(r.First(), nullptr);
}

TEST(DocumentRoster, ClosesDependantsFirst) {
  Roster r;
  Doc* a = r.Add("a");
  Doc* b = r.Add("b");
  r.Add("x", a);
  Doc* y = r.Add("y", a);
  // z depends on y, which depends on a, so closing a has to go down two levels: x, then z before
  // y, then a.
  r.Add("z", y);
  r.SetActive(b);
  r.log.clear();
  EXPECT_TRUE(r.CloseDocument(a));
  // Each document comes to the front just before its close.
  std::vector<std::string> closes;
  for (size_t i = 0; i < r.log.size(); ++i)
    if (r.log[i].rfind("close ", 0) == 0) {
      closes.push_back(r.log[i].substr(6));
      EXPECT_EQ(r.log[i - 1], "+" + closes.back());
    }
  EXPECT_EQ(closes, (std::vector<std::string>{"x", "z", "y", "a"}));
  EXPECT_EQ(r.Order(false), "b");
  EXPECT_EQ(r.ActiveName(), "b");
  EXPECT_TRUE(r.CloseDocument(nullptr));
  EXPECT_EQ(r.First(), nullptr);
  EXPECT_TRUE(r.CloseDocument(nullptr));  // nothing open
}

TEST(DocumentRoster, RefusingDependantKeepsItsOwnerOpenAndActive) {
  Roster r;
  Doc* a = r.Add("a");
  Doc* x = r.Add("x", a);
  Doc* y = r.Add("y", a);
  Doc* b = r.Add("b");
  y->refuse = true;
  r.SetActive(a);
  EXPECT_FALSE(r.CloseDocument(a));
  EXPECT_EQ(r.Order(false), "ayb");  // x closed before y refused
  EXPECT_EQ(r.ActiveName(), "a");
  (void)x;
  // Closing everything stops at the refusal; what follows stays open.
  EXPECT_FALSE(r.CloseDocument(nullptr));
  EXPECT_EQ(r.Order(false), "ayb");
  EXPECT_TRUE(r.Contains(b));
  y->refuse = false;
  EXPECT_TRUE(r.CloseDocument(nullptr));
  EXPECT_EQ(r.First(), nullptr);
}

TEST(DocumentRoster, CloseThatKeepsTheDocumentDoesNotLoop) {
  // A close that reports success but leaves the document registered.
  struct Sticky : Roster {
    // Returning true without Unregister leaves the roster unchanged, so a loop that waited for it
    // to become empty would never end.
    bool CloseOne(DocumentNode*) override { return true; }
  } r;
  r.Add("a");
  r.Add("b");
  EXPECT_TRUE(r.CloseDocument(nullptr));
  EXPECT_EQ(r.Order(false), "ab");
}

TEST(DocumentRoster, RemovedOwnerLeavesNoDanglingLinks) {
  Roster r;
  Doc* a = r.Add("a");
  Doc* x = r.Add("x", a);
  r.Unregister(a);
  EXPECT_EQ(x->Owner(), nullptr);
}
}  // namespace
