// A compact JSON reader for the test data (trusted files of modest depth).
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvex::css::testing {

struct Json {
  enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;

  static Json str(std::string_view s) {
    Json j;
    j.type = Type::String;
    j.string = std::string(s);
    return j;
  }
  static Json num(double v) {
    Json j;
    j.type = Type::Number;
    j.number = v;
    return j;
  }
  static Json boolean_value(bool v) {
    Json j;
    j.type = Type::Bool;
    j.boolean = v;
    return j;
  }
  static Json array(std::vector<Json> v = {}) {
    Json j;
    j.type = Type::Array;
    j.items = std::move(v);
    return j;
  }
  Json const* get(std::string_view key) const {
    for (auto& [k, v] : members)
      if (k == key) return &v;
    return nullptr;
  }
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : s_(text) {}

  bool read(Json& out) {
    if (!value(out)) return false;
    ws();
    return i_ == s_.size();
  }

 private:
  std::string_view s_;
  size_t i_ = 0;

  void ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }
  bool literal(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  static void utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xc0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3f)));
    } else if (cp < 0x10000) {
      out.push_back(char(0xe0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3f)));
      out.push_back(char(0x80 | (cp & 0x3f)));
    } else {
      out.push_back(char(0xf0 | (cp >> 18)));
      out.push_back(char(0x80 | ((cp >> 12) & 0x3f)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3f)));
      out.push_back(char(0x80 | (cp & 0x3f)));
    }
  }
  bool hex4(uint32_t& v) {
    if (i_ + 4 > s_.size()) return false;
    auto r = std::from_chars(s_.data() + i_, s_.data() + i_ + 4, v, 16);
    if (r.ptr != s_.data() + i_ + 4) return false;
    i_ += 4;
    return true;
  }
  bool string(std::string& out) {
    ++i_;  // opening quote
    while (i_ < s_.size()) {
      char c = s_[i_++];
      if (c == '"') return true;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (i_ >= s_.size()) return false;
      char e = s_[i_++];
      switch (e) {
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'u': {
          uint32_t cp = 0;
          if (!hex4(cp)) return false;
          if (cp >= 0xd800 && cp <= 0xdbff && literal("\\u")) {
            uint32_t lo = 0;
            if (!hex4(lo)) return false;
            cp = 0x10000 + ((cp - 0xd800) << 10) + (lo - 0xdc00);
          }
          utf8(out, cp);
          break;
        }
        default: out.push_back(e); break;
      }
    }
    return false;
  }
  bool value(Json& out) {
    ws();
    if (i_ >= s_.size()) return false;
    char c = s_[i_];
    if (c == '"') {
      out.type = Json::Type::String;
      return string(out.string);
    }
    if (c == '[' || c == '{') {
      bool obj = c == '{';
      out.type = obj ? Json::Type::Object : Json::Type::Array;
      ++i_;
      ws();
      if (i_ < s_.size() && s_[i_] == (obj ? '}' : ']')) {
        ++i_;
        return true;
      }
      for (;;) {
        if (obj) {
          ws();
          std::string key;
          if (i_ >= s_.size() || s_[i_] != '"' || !string(key)) return false;
          ws();
          if (!literal(":")) return false;
          Json v;
          if (!value(v)) return false;
          out.members.emplace_back(std::move(key), std::move(v));
        } else {
          Json v;
          if (!value(v)) return false;
          out.items.push_back(std::move(v));
        }
        ws();
        if (literal(",")) continue;
        return literal(obj ? "}" : "]");
      }
    }
    if (literal("null")) return true;
    if (literal("true")) {
      out = Json::boolean_value(true);
      return true;
    }
    if (literal("false")) {
      out = Json::boolean_value(false);
      return true;
    }
    size_t start = i_;
    while (i_ < s_.size() && (std::string_view("+-.eE0123456789").find(s_[i_]) != std::string_view::npos)) ++i_;
    double v;
    auto r = std::from_chars(s_.data() + start, s_.data() + i_, v);
    if (r.ec != std::errc() || r.ptr != s_.data() + i_) return false;
    out = Json::num(v);
    return true;
  }
};

// Compact single-line text of a value, for failure messages.
inline void dump(Json const& j, std::string& out) {
  switch (j.type) {
    case Json::Type::Null: out += "null"; break;
    case Json::Type::Bool: out += j.boolean ? "true" : "false"; break;
    case Json::Type::Number: {
      char buf[32];
      auto r = std::to_chars(buf, buf + sizeof buf, j.number);
      out.append(buf, r.ptr);
      break;
    }
    case Json::Type::String: out += '"' + j.string + '"'; break;
    case Json::Type::Array:
      out += '[';
      for (size_t i = 0; i < j.items.size(); ++i) {
        if (i) out += ", ";
        dump(j.items[i], out);
      }
      out += ']';
      break;
    case Json::Type::Object:
      out += '{';
      for (size_t i = 0; i < j.members.size(); ++i) {
        if (i) out += ", ";
        out += '"' + j.members[i].first + "\": ";
        dump(j.members[i].second, out);
      }
      out += '}';
      break;
  }
}

inline bool same(Json const& a, Json const& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case Json::Type::Null: return true;
    case Json::Type::Bool: return a.boolean == b.boolean;
    case Json::Type::Number: {
      double d = a.number - b.number;
      if (d < 0) d = -d;
      double m = (a.number < 0 ? -a.number : a.number) + 1.0;
      return d <= 1e-6 * m;
    }
    case Json::Type::String: return a.string == b.string;
    case Json::Type::Array:
      if (a.items.size() != b.items.size()) return false;
      for (size_t i = 0; i < a.items.size(); ++i)
        if (!same(a.items[i], b.items[i])) return false;
      return true;
    case Json::Type::Object:
      if (a.members.size() != b.members.size()) return false;
      for (auto& [k, v] : a.members) {
        Json const* o = b.get(k);
        if (!o || !same(v, *o)) return false;
      }
      return true;
  }
  return false;
}

}  // namespace quorvex::css::testing
