// The column-track reader of grid-template-columns: fixed px tracks, fraction tracks, auto,
// minmax() (its maximum counts) and repeat().
#include <algorithm>

#include "framework/style/css_number.hpp"
#include "framework/style/css_readers.hpp"

namespace quorvex::detail {
namespace {

// repeat() inside repeat() is not CSS; a few levels are read, deeper ones are ignored, so hostile
// nesting costs neither stack nor quadratic time.
constexpr int kMaxRepeatNesting = 4;
constexpr int64_t kMaxRepetitions = 32;

struct TrackList {
  GridTrackHints hints{};
  uint8_t count = 0;
  bool full() const { return count == kMaxGridTracks; }
  void append(GridTrackHint hint) { hints[count++] = hint; }
};

// The number strtof reads at the start of the text, as a float (huge values become infinite).
bool read_float(std::string_view text, float& out) {
  NumberRead read = read_number(text);
  if (read.length == 0) return false;
  out = to_float_saturate(read.value);
  return true;
}

// The inside of "name(...)" (name in any case, white space allowed before "("); false when the
// token has another form.
bool function_inside(std::string_view token, std::string_view name, std::string_view& inside) {
  if (!istarts_with_ascii(token, name)) return false;
  std::string_view rest = trim_css_ws(token.substr(name.size()));
  if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')') return false;
  inside = rest.substr(1, rest.size() - 2);
  return true;
}

// One track; false when the text is not one.
bool read_track(std::string_view text, GridTrackHint& hint) {
  std::string_view track = trim_css_ws(text);
  // minmax(min, max) is its maximum; read iteratively so nested minmax() cannot recurse.
  std::string_view inside;
  while (function_inside(track, "minmax", inside)) {
    size_t comma = find_top_level(inside, ',');
    if (comma == std::string_view::npos) return false;
    track = trim_css_ws(inside.substr(comma + 1));
  }
  if (track.empty()) return false;
  if (track.size() >= 4 && istarts_with_ascii(track, "auto")) {
    hint.fr = 100;
    return true;
  }
  if (track.size() == 1) return false;
  float number = 0;
  if (iends_with_ascii(track, "px")) {
    if (!read_float(trim_css_ws(track.substr(0, track.size() - 2)), number)) return false;
    hint.px = int16_t(std::clamp(round_saturate<int32_t>(number), 0, 32767));
    return hint.px > 0;
  }
  if (iends_with_ascii(track, "fr")) {
    if (!read_float(trim_css_ws(track.substr(0, track.size() - 2)), number)) return false;
    hint.fr = int16_t(std::clamp(round_saturate<int32_t>(double(number) * 100), 1, 32767));
    return true;
  }
  return false;
}

void read_track_list(std::string_view text, TrackList& out, int nesting);

// repeat(n, tracks): appends the inner tracks n times (at most 32), stopping when `out` is full.
void read_repeat(std::string_view inside, TrackList& out, int nesting) {
  size_t comma = find_top_level(inside, ',');
  if (comma == std::string_view::npos || nesting >= kMaxRepeatNesting) return;
  float count = 0;
  if (!read_float(trim_css_ws(inside.substr(0, comma)), count)) return;
  TrackList inner;
  read_track_list(inside.substr(comma + 1), inner, nesting + 1);
  int64_t repetitions = round_saturate<int64_t>(count);
  if (inner.count == 0 || repetitions < 1) return;
  for (int64_t r = 0; r < std::min(repetitions, kMaxRepetitions); ++r)
    for (uint8_t i = 0; i < inner.count; ++i) {
      if (out.full()) return;
      out.append(inner.hints[i]);
    }
}

void read_track_token(std::string_view token, TrackList& out, int nesting) {
  std::string_view inside;
  if (function_inside(token, "repeat", inside)) {
    read_repeat(inside, out, nesting);
    return;
  }
  GridTrackHint hint;
  if (read_track(token, hint) && !out.full()) out.append(hint);
}

// Splits the text at white space outside parentheses and quotes and reads each token.
void read_track_list(std::string_view text, TrackList& out, int nesting) {
  auto separator = [](char c, size_t depth) { return is_css_ws(c) && depth == 0; };
  size_t start = 0;
  while (start <= text.size() && !out.full()) {
    size_t end = std::min(scan_parenthesized(text, start, true, separator), text.size());
    if (end > start) read_track_token(text.substr(start, end - start), out, nesting);
    start = end + 1;
  }
}

}  // namespace

uint8_t parse_grid_template_columns(std::string_view value, GridTrackHints& out) {
  std::string_view v = trim_css_ws(value);
  v = trim_css_ws(v.substr(0, v.find('!')));
  if (v.empty()) return 0;
  TrackList list;
  read_track_list(v, list, 0);
  out = list.hints;
  return list.count;
}

bool same_grid_track_hints(GridTrackHints const& a, uint8_t count_a, GridTrackHints const& b, uint8_t count_b) {
  if (count_a != count_b || count_a > kMaxGridTracks) return false;
  for (uint8_t i = 0; i < count_a; ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

}  // namespace quorvex::detail
