// Registration of font faces with the painter: one attempt per rule, the trace lines. Kept apart
// from the scanner so that scanning stylesheets needs nothing of the painter.
#include <cstdarg>
#include <cstdlib>

#include "framework/style/font_faces.hpp"
#include "quorvex/painter.hpp"

namespace quorvex::detail {
namespace {

// The resource's bytes; a loader that throws counts as a missing resource.
std::string fetch(DocumentResourceLoader const& loader, std::string_view url) {
  try {
    return loader(url);
  } catch (...) {
    return {};
  }
}

[[gnu::format(printf, 2, 3)]] void trace_line(std::FILE* trace, char const* format, ...) {
  if (!trace) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(trace, format, args);
  va_end(args);
  std::fflush(trace);
}

// Tries the rule's candidates in order; true once the painter registered one.
bool register_rule(FontFaceRule const& rule, DocumentResourceLoader const& loader, Painter& painter, std::FILE* trace) {
  for (FontFaceSource const& candidate : font_face_candidates(rule)) {
    if (candidate.url.empty()) continue;
    std::string bytes = fetch(loader, candidate.url);
    trace_line(trace, "[font] '%s' w%d src '%s' (%s): %zu bytes\n", rule.family.c_str(), int(rule.weight),
               candidate.url.c_str(), candidate.format.c_str(), bytes.size());
    if (bytes.empty()) continue;
    if (painter.register_font_face(rule.family, rule.weight, rule.italic, bytes)) {
      trace_line(trace, "[font] '%s' w%d REGISTERED\n", rule.family.c_str(), int(rule.weight));
      return true;
    }
    trace_line(trace, "[font] '%s' w%d register FAILED\n", rule.family.c_str(), int(rule.weight));
  }
  return false;
}

std::FILE* environment_trace() {
  static bool const enabled = std::getenv("QUORVEX_FONT_TRACE") != nullptr;
  return enabled ? stderr : nullptr;
}

}  // namespace

void ensure_font_faces_registered(std::vector<FontFaceRule>& rules, DocumentResourceLoader const& loader,
                                  Painter& painter, std::FILE* trace) {
  if (!loader) {
    if (!rules.empty())
      trace_line(trace, "[font] %zu @font-face rules but NO resource loader \xE2\x80\x94 none can load\n",
                 rules.size());
    return;
  }
  for (FontFaceRule& rule : rules) {
    if (rule.registered || rule.failed) continue;
    rule.registered = register_rule(rule, loader, painter, trace);
    rule.failed = !rule.registered;
    if (!rule.registered)
      trace_line(trace, "[font] '%s' w%d NOT LOADED (%zu sources)\n", rule.family.c_str(), int(rule.weight),
                 rule.sources.size());
  }
}

void ensure_font_faces_registered(std::vector<FontFaceRule>& rules, DocumentResourceLoader const& loader,
                                  Painter& painter) {
  ensure_font_faces_registered(rules, loader, painter, environment_trace());
}

}  // namespace quorvex::detail
