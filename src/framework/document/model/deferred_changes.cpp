#include "framework/document/model/deferred_changes.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "framework/document/document_impl.hpp"
#include "quorvex/log.hpp"

namespace quorvex::detail {

namespace {

// Names longer than this are cut in the log line: an id is short, a mistaken one may be a page.
constexpr size_t kLoggedNameBytes = 128;

void log_failed_change(std::string_view what) {
  std::string text = "Quorvex deferred change failed";
  if (!what.empty()) text.append(": ").append(what);
  log_msg(LogLevel::Error, text.c_str());
}

// A name in double quotes, with quotes, backslashes and control bytes escaped, so that the log
// line shows where it starts and ends whatever it holds.
void append_quoted(std::string& out, std::string_view name) {
  static char const kHex[] = "0123456789ABCDEF";
  bool const cut = name.size() > kLoggedNameBytes;
  if (cut) {
    size_t end = kLoggedNameBytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;  // whole characters
    name = name.substr(0, end);
  }
  out += '"';
  for (char ch : name) {
    auto const b = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (b < 0x20 || b == 0x7f) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += ch;
    }
  }
  out += cut ? "\"..." : "\"";
}

}  // namespace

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
      log_failed_change(e.what());
    } catch (...) {
      log_failed_change({});
    }
  }
  d.running = false;
}

void report_refused_change(DocumentImpl& doc, ChangeLabel const& label, std::span<std::string_view const> texts) {
  char const* const reason = label.refusal(doc, texts);
  if (!reason) return;
  std::string what = label.operation;
  what += '(';
  size_t const names = std::min(label.names, texts.size());
  for (size_t i = 0; i < names; ++i) {
    if (i > 0) what += ", ";
    append_quoted(what, texts[i]);
  }
  what += "): ";
  what += reason;
  log_failed_change(what);
}

}  // namespace quorvex::detail
