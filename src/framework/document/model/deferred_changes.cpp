#include "framework/document/model/deferred_changes.hpp"

#include <cstdio>
#include <exception>
#include <utility>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

DocumentWork::DocumentWork(DocumentImpl& doc, Kind kind) : doc_(doc), kind_(kind) {
  ++doc_.deferred.open;
  if (kind_ == Kind::Holding) ++doc_.deferred.holding;
}

DocumentWork::~DocumentWork() {
  if (kind_ == Kind::Holding) --doc_.deferred.holding;
  --doc_.deferred.open;
  run_waiting_changes(doc_);
}

bool document_changes_wait(DocumentImpl const& doc) { return doc.deferred.holding > 0; }

bool document_at_work(DocumentImpl const& doc) { return doc.deferred.open > 0; }

bool changes_waiting(DocumentImpl const& doc) { return !doc.deferred.waiting.empty(); }

void defer_change(DocumentImpl& doc, std::function<void()> change) {
  doc.deferred.waiting.push_back(std::move(change));
}

void run_waiting_changes(DocumentImpl& doc) {
  DeferredChanges& d = doc.deferred;
  if (d.open > 0 || d.running || d.waiting.empty()) return;
  d.running = true;
  // Taken whole: what these changes ask for lands in a fresh queue, left for the next work.
  std::vector<std::function<void()>> const changes = std::exchange(d.waiting, {});
  for (std::function<void()> const& change : changes) {
    try {
      change();
    } catch (std::exception const& e) {
      std::fprintf(stderr, "Quorvex deferred change failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "Quorvex deferred change failed\n");
    }
  }
  d.running = false;
}

}  // namespace quorvex::detail
