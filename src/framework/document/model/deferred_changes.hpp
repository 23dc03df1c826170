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
// A change that waited and then throws, or answers false, is logged at error level as "Quorvex
// deferred change failed: <what>"; for a false answer <what> is the operation with the names it
// was given (never the values) and the reason, e.g. `set_text_by_id("nope"): no such element`.
// A false answer because the document already holds what was asked is no failure: not logged.
//
// Two kinds of work: one that holds the document's state makes every change wait; one that only
// sequences steps of its own (an App's rebuild applying a build) lets the document's changes
// through and keeps the queue until it ends, so that the application's own requests (a page, a
// view) wait for it.
#pragma once

#include <cstdint>
#include <cstddef>
#include <functional>
#include <span>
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

// How the log names a change over texts that waited and then answered false.
struct ChangeLabel {
  char const* operation;  // "set_text_by_id"
  size_t names;           // the leading texts that say what changes; the rest are values, never logged
  // Why it answered false, judged on the document it left and given every text; null when the
  // document already holds what was asked (an attribute set to the value it has): not a failure,
  // and nothing is logged, so a paint that writes the same value every frame stays quiet.
  char const* (*refusal)(DocumentImpl& doc, std::span<std::string_view const> texts);
};

// Logs a change that waited and answered false: its label, its texts, and the reason (nothing
// when there is no reason: the change had nothing to do).
void report_refused_change(DocumentImpl& doc, ChangeLabel const& label, std::span<std::string_view const> texts);

// A change over texts, run now, or queued with copies of the texts while changes wait (the
// call then answers true, and a false answer later is logged under `label`, a constant that
// outlives the queue).
template <class... Texts>
bool change_now_or_later(DocumentImpl& doc, ChangeLabel const& label, bool (*change)(DocumentImpl&, Texts...),
                         Texts... texts) {
  if (!document_changes_wait(doc)) return change(doc, texts...);
  defer_change(doc, [&doc, &label, change, copies = std::tuple{std::string(texts)...}] {
    std::apply(
        [&](auto const&... copy) {
          if (change(doc, copy...)) return;
          std::string_view const views[] = {copy...};
          report_refused_change(doc, label, views);
        },
        copies);
  });
  return true;
}

}  // namespace quorvex::detail
