// Changes asked for while the document is at work.
//
// Painting, dispatching an event, loading a page and building a view hold blocks, styles, DOM
// nodes and view nodes while they call application code: custom paints, the log handler,
// resource loaders, clipboard hooks, view builders and their providers. A change that code asks
// for then (a page, a stylesheet, an attribute or a text, a view) would free what the work still
// uses, so it waits: the public operation queues it (a call that answers true or false answers
// true) and the outermost work carries out the queue, in the order asked, when it ends. What
// those changes ask for in turn waits for the end of the next work, so no chain of requests runs
// unbounded. A load asked for while a load runs stays refused (load.hpp).
//
// Two kinds of work: one that holds the document's state makes every change wait; one that only
// sequences steps of its own (an App's rebuild applying a build) lets the document's changes
// through and keeps the queue until it ends, so that the application's own requests (a page, a
// view) wait for it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace quorvex::detail {

struct DocumentImpl;

struct DeferredChanges {
  int32_t holding = 0;   // open work that holds the document's state
  int32_t open = 0;      // all open work, holding or not
  bool running = false;  // the queue is being carried out
  std::vector<std::function<void()>> waiting;
};

// One piece of work on the document, for its scope. Work that does not hold the document's state
// only keeps the queue until it ends.
class DocumentWork {
 public:
  enum class Kind { Holding, Sequencing };
  explicit DocumentWork(DocumentImpl& doc, Kind kind = Kind::Holding);
  ~DocumentWork();
  DocumentWork(DocumentWork const&) = delete;
  DocumentWork& operator=(DocumentWork const&) = delete;

 private:
  DocumentImpl& doc_;
  Kind kind_;
};

// Whether a change to the document must wait now (work that holds its state is open).
bool document_changes_wait(DocumentImpl const& doc);
// Whether any work is open: the application's own requests wait then.
bool document_at_work(DocumentImpl const& doc);
// Whether changes wait to be carried out.
bool changes_waiting(DocumentImpl const& doc);
// Queues a change for the end of the outermost work.
void defer_change(DocumentImpl& doc, std::function<void()> change);
// Carries out what waits, unless work is open or the queue is being carried out already.
void run_waiting_changes(DocumentImpl& doc);

// A change over texts, run now, or queued with copies of the texts while changes wait (the
// call then answers true).
template <class... Texts>
bool change_now_or_later(DocumentImpl& doc, bool (*change)(DocumentImpl&, Texts...), Texts... texts) {
  if (!document_changes_wait(doc)) return change(doc, texts...);
  defer_change(doc, [&doc, change, copies = std::tuple{std::string(texts)...}] {
    std::apply([&](auto const&... copy) { change(doc, copy...); }, copies);
  });
  return true;
}

}  // namespace quorvex::detail
