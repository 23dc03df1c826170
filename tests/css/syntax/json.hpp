// JSON for the CSS test data: the framework's reader, and builders, a compact dump and a tolerant
// comparison for the values the tests make themselves.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/json_reader.hpp"

namespace quorvex::css::testing {

using Json = quorvex::detail::json::Value;

// The data files are trusted and of modest depth.
inline bool read_json(std::string_view text, Json& out) {
  return quorvex::detail::json::parse_document(text, 512, out);
}

// Each json_ builder sets the kind together with the one field that kind selects. dump() and
// same() read only that field, so the two must stay in step.
inline Json json_string(std::string_view s) {
  Json j;
  j.kind = Json::Kind::String;
  j.string = std::string(s);
  return j;
}
inline Json json_number(double v) {
  Json j;
  j.kind = Json::Kind::Number;
  j.number = v;
  return j;
}
inline Json json_bool(bool v) {
  Json j;
  j.kind = Json::Kind::Bool;
  j.boolean = v;
  return j;
}
inline Json json_array(std::vector<Json> v = {}) {
  Json j;
  j.kind = Json::Kind::Array;
  j.array = std::move(v);
  return j;
}

// Compact single-line text of a value, for failure messages.
inline void dump(Json const& j, std::string& out) {
  // Text is added at the end of out and nothing is cleared, which lets the recursive calls write
  // nested values into the same string.
  switch (j.kind) {
    case Json::Kind::Null: out += "null"; break;
    case Json::Kind::Bool: out += j.boolean ? "true" : "false"; break;
    case Json::Kind::Number: {
      char buf[32];
      // Without a precision, to_chars writes the shortest text that reads back as the same double,
      // so 1.0 prints as 1. It adds no NUL; r.ptr marks the end.
      auto r = std::to_chars(buf, buf + sizeof buf, j.number);
      out.append(buf, r.ptr);
      break;
    }
    case Json::Kind::String: out += '"' + j.string + '"'; break;
    case Json::Kind::Array:
      out += '[';
      for (size_t i = 0; i < j.array.size(); ++i) {
        if (i) out += ", ";
        dump(j.array[i], out);
      }
      out += ']';
      break;
    case Json::Kind::Object:
      out += '{';
      for (size_t i = 0; i < j.object.size(); ++i) {
        if (i) out += ", ";
        out += '"' + j.object[i].key + "\": ";
        dump(j.object[i].value, out);
      }
      out += '}';
      break;
  }
}

inline bool same(Json const& a, Json const& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Json::Kind::Null: return true;
    case Json::Kind::Bool: return a.boolean == b.boolean;
    case Json::Kind::Number: {
      double d = a.number - b.number;
      if (d < 0) d = -d;
      // The slack grows with the size of a: 1e-6 at 0, about 0.001 at 1000. A NaN makes the
      // comparison below false, so it equals nothing, itself included.
      double m = (a.number < 0 ? -a.number : a.number) + 1.0;
      return d <= 1e-6 * m;
    }
    case Json::Kind::String: return a.string == b.string;
    case Json::Kind::Array:
      // Order counts in arrays, and equal sizes keep the index into b within range.
      if (a.array.size() != b.array.size()) return false;
      for (size_t i = 0; i < a.array.size(); ++i)
        if (!same(a.array[i], b.array[i])) return false;
      return true;
    case Json::Kind::Object:
      // Order does not count in objects. With unique keys, equal sizes plus finding each key of a
      // in b leave no room for an extra key in b.
      if (a.object.size() != b.object.size()) return false;
      for (auto const& [k, v] : a.object) {
        Json const* o = b.find(k);
        if (!o || !same(v, *o)) return false;
      }
      return true;
  }
  return false;
}

}  // namespace quorvex::css::testing
