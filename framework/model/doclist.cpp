#include "framework/model/doclist.h"

namespace {
// The link field that ends the list: the head, or the last node's link.
template <class Next>
DocumentNode** TailLink(DocumentNode** head, Next next) {
  DocumentNode** link = head;
  while (*link) link = &next(*link);
  return link;
}
}  // namespace

void DocumentRoster::Register(DocumentNode* doc) {
  doc->next_created_ = nullptr;
  doc->next_active_ = nullptr;
  const bool first = first_ == nullptr;
  *TailLink(&first_, [](DocumentNode* d) -> DocumentNode*& { return d->next_created_; }) = doc;
  *TailLink(&first_active_, [](DocumentNode* d) -> DocumentNode*& { return d->next_active_; }) = doc;
  menus_changed_ = true;
  if (first) OnDocumentsPresent(true);
}

bool DocumentRoster::Contains(const DocumentNode* doc) const {
  for (DocumentNode* d = first_; d; d = d->next_created_)
    if (d == doc) return true;
  return false;
}

void DocumentRoster::UnlinkActivated(DocumentNode* doc) {
  for (DocumentNode** link = &first_active_; *link; link = &(*link)->next_active_) {
    if (*link == doc) {
      *link = doc->next_active_;
      break;
    }
  }
  doc->next_active_ = nullptr;
}

void DocumentRoster::Unregister(DocumentNode* doc) {
  if (!Contains(doc)) return;
  for (DocumentNode** link = &first_; *link; link = &(*link)->next_created_) {
    if (*link == doc) {
      *link = doc->next_created_;
      break;
    }
  }
  doc->next_created_ = nullptr;
  const bool was_active = doc == active_;
  UnlinkActivated(doc);
  if (was_active) {
    // The document is going: it is not deactivated, the next one in
    // activation order takes its place.
    active_ = nullptr;
    OnActiveRemoved();
    if (first_active_) SetActive(first_active_);
  }
  for (DocumentNode* d = first_; d; d = d->next_created_)
    if (d->owner_ == doc) d->owner_ = nullptr;
  menus_changed_ = true;
  if (!first_) OnDocumentsPresent(false);
}

void DocumentRoster::SetActive(DocumentNode* doc) {
  if (doc == active_) return;
  if (active_) DeactivateDocument(active_);
  active_ = doc;
  if (!doc) return;
  UnlinkActivated(doc);
  doc->next_active_ = first_active_;
  first_active_ = doc;
  ActivateDocument(doc);
}

void DocumentRoster::ActivateNext() {
  if (!active_) return;
  BringToFront(active_->next_created_ ? active_->next_created_ : first_);
}

bool DocumentRoster::CloseDocument(DocumentNode* doc) {
  DocumentNode* d = first_;
  while (d) {
    if (d->owner_ != doc) {
      d = d->next_created_;
      continue;
    }
    if (!CloseDocument(d)) {
      // The owner stays open and comes back to the front.
      if (doc && Contains(doc)) BringToFront(doc);
      return false;
    }
    // The close changed the list: start again, unless the document stayed.
    d = Contains(d) ? d->next_created_ : first_;
  }
  if (!doc) return true;
  BringToFront(doc);
  return CloseOne(doc);
}
