// The document master's bookkeeping without windows: every document in
// creation order and in activation order (most recent first), the active
// one, and closing in dependency order (dependants before their owner).
#pragma once

class DocumentNode {
 public:
  virtual ~DocumentNode() = default;
  DocumentNode* Owner() const { return owner_; }
  void SetOwner(DocumentNode* owner) { owner_ = owner; }
  DocumentNode* NextCreated() const { return next_created_; }
  DocumentNode* NextActivated() const { return next_active_; }

 private:
  friend class DocumentRoster;
  DocumentNode* owner_ = nullptr;
  DocumentNode* next_created_ = nullptr;
  DocumentNode* next_active_ = nullptr;
};

class DocumentRoster {
 public:
  virtual ~DocumentRoster() = default;

  void Register(DocumentNode* doc);
  void Unregister(DocumentNode* doc);
  // Deactivates the old active document and activates this one (null: none).
  void SetActive(DocumentNode* doc);
  DocumentNode* Active() const { return active_; }
  DocumentNode* First() const { return first_; }
  DocumentNode* FirstActivated() const { return first_active_; }
  bool Contains(const DocumentNode* doc) const;
  // The document after the active one in creation order, or the first.
  void ActivateNext();
  // Closes the document's dependants first, then the document (null: every
  // document). False as soon as one refuses; the rest stay open.
  bool CloseDocument(DocumentNode* doc);

  bool MenusChanged() const { return menus_changed_; }
  void SetMenusChanged(bool on) { menus_changed_ = on; }

 protected:
  virtual void OnDocumentsPresent(bool /*present*/) {}
  virtual void DeactivateDocument(DocumentNode* /*doc*/) {}
  virtual void ActivateDocument(DocumentNode* /*doc*/) {}
  // The active document was removed and no other took its place yet.
  virtual void OnActiveRemoved() {}
  // Brings the document's window to the front (it becomes the active one).
  virtual void BringToFront(DocumentNode* doc) { SetActive(doc); }
  // Closes the document (it is in front); false when it refuses.
  virtual bool CloseOne(DocumentNode* doc) = 0;

 private:
  void UnlinkActivated(DocumentNode* doc);

  DocumentNode* active_ = nullptr;
  DocumentNode* first_ = nullptr;
  DocumentNode* first_active_ = nullptr;
  bool menus_changed_ = false;
};
