// Sections: 1 call and parenthesis scanning, 2 bounded output, 3 use-time substitution,
// 4 computing an element's custom properties.
#include "framework/style/custom_properties.hpp"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "framework/style/css_chars.hpp"

namespace quorvex::detail {
namespace {

constexpr size_t npos = std::string_view::npos;

// ---------------------------------------------------------------------------------------------
// 1. Call and parenthesis scanning.

// The ")" closing the "(" at `open`; quotes are skipped when `skip_quotes` is set.
size_t matching_paren(std::string_view text, size_t open, bool skip_quotes) {
  if (open >= text.size() || text[open] != '(') return npos;
  return scan_parenthesized(text, open, skip_quotes, [](char c, size_t depth) { return c == ')' && depth == 0; });
}

// The first "," outside parentheses; quotes are skipped when `skip_quotes` is set.
size_t top_level_comma(std::string_view text, bool skip_quotes) {
  return scan_parenthesized(text, 0, skip_quotes, [](char c, size_t depth) { return c == ',' && depth == 0; });
}

// One var() reference: its extent in the text, the referenced name and the fallback.
struct VarReference {
  size_t begin = 0, end = 0;  // from "v" to past ")"
  std::string_view name;
  std::string_view fallback;
  bool has_fallback = false;
};

// The reference whose "var(" is at `call`, with the quote-aware rules; false when unclosed.
bool read_reference(std::string_view text, size_t call, VarReference& ref) {
  int64_t close = find_matching_paren(text, call + 3);
  if (close < 0) return false;
  std::string_view inside = trim_css_ws(text.substr(call + 4, size_t(close) - call - 4));
  int64_t comma = find_top_level_comma(inside);
  ref.begin = call;
  ref.end = size_t(close) + 1;
  ref.has_fallback = comma >= 0;
  ref.name = trim_css_ws(comma < 0 ? inside : inside.substr(0, size_t(comma)));
  ref.fallback = comma < 0 ? std::string_view{} : trim_css_ws(inside.substr(size_t(comma) + 1));
  return true;
}

// ---------------------------------------------------------------------------------------------
// 2. Bounded output: one result string, a cap on its size and on the work spent building it.

class BoundedOutput {
 public:
  // Charges the scan of one text (and the reference that led to it); false once over budget.
  bool charge(size_t bytes) {
    work_ += bytes + 1;
    if (work_ > kMaxSubstitutionWork) exceeded_ = true;
    return !exceeded_;
  }
  void append(std::string_view text) {
    if (exceeded_) return;
    if (out_.size() + text.size() > kMaxSubstitutedBytes) {
      exceeded_ = true;
      return;
    }
    out_.append(text);
  }
  bool exceeded() const { return exceeded_; }
  // The result; empty (an invalid value) when a bound was exceeded.
  std::string take() { return exceeded_ ? std::string() : std::move(out_); }

 private:
  std::string out_;
  size_t work_ = 0;
  bool exceeded_ = false;
};

// ---------------------------------------------------------------------------------------------
// 3. Use-time substitution.

void substitute_style_text(std::string_view text, CustomPropertyMap const& map, int depth, BoundedOutput& out) {
  if (!out.charge(text.size())) return;
  if (depth >= kStyleVarDepth || text.find("var(") == npos) {
    out.append(text);
    return;
  }
  size_t pos = 0;
  while (!out.exceeded()) {
    size_t call = text.find("var(", pos);
    if (call == npos) break;
    out.append(text.substr(pos, call - pos));
    VarReference ref;
    if (!read_reference(text, call, ref)) {
      pos = call;
      break;
    }
    if (auto found = map.find(ref.name); found != map.end())
      substitute_style_text(found->second, map, depth + 1, out);
    else if (ref.has_fallback)
      substitute_style_text(ref.fallback, map, depth + 1, out);
    else
      out.append(text.substr(ref.begin, ref.end - ref.begin));
    pos = ref.end;
  }
  out.append(text.substr(pos));
}

void substitute_declaration_text(std::string_view text, CustomPropertyMap const& map, int depth, BoundedOutput& out) {
  if (!out.charge(text.size())) return;
  if (depth >= kDeclarationVarDepth) {
    out.append(text);
    return;
  }
  size_t pos = 0;
  while (!out.exceeded()) {
    int64_t call = find_var_call(text, pos);
    if (call < 0) break;
    out.append(text.substr(pos, size_t(call) - pos));
    size_t close = matching_paren(text, size_t(call) + 3, false);
    if (close == npos) {
      pos = size_t(call);
      break;
    }
    std::string_view inside = text.substr(size_t(call) + 4, close - size_t(call) - 4);
    size_t comma = top_level_comma(inside, false);
    std::string_view name = trim_c_space(inside.substr(0, comma));
    if (auto found = map.find(name); found != map.end())
      substitute_declaration_text(trim_c_space(found->second), map, depth + 1, out);
    else if (comma != npos)
      substitute_declaration_text(trim_c_space(inside.substr(comma + 1)), map, depth + 1, out);
    pos = close + 1;
  }
  out.append(text.substr(pos));
}

// ---------------------------------------------------------------------------------------------
// 4. Computing an element's custom properties. The declared properties whose values hold var()
// form a dependency graph; its strongly connected components, found without recursion, come out
// dependencies first, so each value is substituted once against final values. Components with a
// cycle are invalid.

// Calls `visit` for each reference of a text and, to kDeclarationVarDepth levels, of the
// fallbacks inside it.
template <class Visit>
void for_each_reference(std::string_view text, int depth, Visit&& visit) {
  size_t pos = 0;
  for (int64_t call = find_var_call(text, 0); call >= 0; call = find_var_call(text, pos)) {
    VarReference ref;
    if (!read_reference(text, size_t(call), ref)) return;
    visit(ref);
    if (ref.has_fallback && depth + 1 < kDeclarationVarDepth) for_each_reference(ref.fallback, depth + 1, visit);
    pos = ref.end;
  }
}

class CustomPropertyComputation {
 public:
  CustomPropertyComputation(CustomPropertyMap& map, CustomPropertyMap const& declared) : map_(map) {
    for (auto const& [name, value] : declared)
      if (find_var_call(value, 0) >= 0) add_node(name, value);
    for (Node& node : nodes_) collect_dependencies(node);
  }

  void run() {
    for (uint32_t v = 0; v < nodes_.size(); ++v)
      if (nodes_[v].index < 0) visit_components_from(v);
  }

 private:
  struct Node {
    std::string_view name, value;
    std::vector<uint32_t> dependencies;
    int64_t index = -1, low = 0;
    bool on_stack = false;
  };

  void add_node(std::string_view name, std::string_view value) {
    node_of_name_.emplace(name, uint32_t(nodes_.size()));
    nodes_.push_back({name, value, {}});
  }

  void collect_dependencies(Node& node) {
    for_each_reference(node.value, 0, [&](VarReference const& ref) {
      if (auto found = node_of_name_.find(ref.name); found != node_of_name_.end())
        node.dependencies.push_back(found->second);
    });
  }

  // Tarjan's algorithm with an explicit stack of (node, next dependency) frames.
  void visit_components_from(uint32_t root) {
    std::vector<std::pair<uint32_t, size_t>> frames;
    enter(root, frames);
    while (!frames.empty()) {
      auto [v, next] = frames.back();
      if (next < nodes_[v].dependencies.size()) {
        ++frames.back().second;
        uint32_t w = nodes_[v].dependencies[next];
        if (nodes_[w].index < 0)
          enter(w, frames);
        else if (nodes_[w].on_stack)
          nodes_[v].low = std::min(nodes_[v].low, nodes_[w].index);
        continue;
      }
      frames.pop_back();
      if (nodes_[v].low == nodes_[v].index) finish_component(v);
      if (!frames.empty()) {
        uint32_t parent = frames.back().first;
        nodes_[parent].low = std::min(nodes_[parent].low, nodes_[v].low);
      }
    }
  }

  void enter(uint32_t v, std::vector<std::pair<uint32_t, size_t>>& frames) {
    nodes_[v].index = nodes_[v].low = next_index_++;
    nodes_[v].on_stack = true;
    stack_.push_back(v);
    frames.emplace_back(v, 0);
  }

  void finish_component(uint32_t root) {
    std::vector<uint32_t> component;
    uint32_t v = 0;
    do {
      v = stack_.back();
      stack_.pop_back();
      nodes_[v].on_stack = false;
      component.push_back(v);
    } while (v != root);
    Node const& only = nodes_[component.front()];
    bool cyclic =
        component.size() > 1 || std::count(only.dependencies.begin(), only.dependencies.end(), component.front()) > 0;
    if (cyclic) {
      for (uint32_t member : component) map_.erase(map_.find(nodes_[member].name));
      return;
    }
    BoundedOutput out;
    bool valid = substitute(only.value, 0, out);
    std::string value = out.take();
    if (!valid || out.exceeded())
      map_.erase(map_.find(only.name));
    else
      map_.find(only.name)->second = std::move(value);
  }

  // Appends the text with its references replaced; false when one cannot be resolved.
  bool substitute(std::string_view text, int depth, BoundedOutput& out) {
    if (!out.charge(text.size())) return false;
    size_t pos = 0;
    for (int64_t call = find_var_call(text, 0); call >= 0; call = find_var_call(text, pos)) {
      VarReference ref;
      if (!read_reference(text, size_t(call), ref)) break;  // unclosed: the rest is kept as written
      out.append(text.substr(pos, size_t(call) - pos));
      pos = ref.end;
      if (auto found = map_.find(ref.name); found != map_.end()) {
        out.append(trim_css_ws(found->second));  // computed custom properties carry no outer white space
        continue;
      }
      if (!ref.has_fallback || depth + 1 >= kDeclarationVarDepth) return false;
      if (!substitute(ref.fallback, depth + 1, out)) return false;
    }
    out.append(text.substr(pos));
    return !out.exceeded();
  }

  CustomPropertyMap& map_;
  std::vector<Node> nodes_;
  std::unordered_map<std::string_view, uint32_t> node_of_name_;
  std::vector<uint32_t> stack_;
  int64_t next_index_ = 0;
};

}  // namespace

CustomPropertyMap const& empty_custom_properties() {
  static CustomPropertyMap const kEmpty;
  return kEmpty;
}

int64_t find_var_call(std::string_view text, size_t start) {
  for (size_t i = start; i + 4 <= text.size(); ++i)
    if (iequals_ascii(text.substr(i, 3), "var") && text[i + 3] == '(' && (i == 0 || !is_word_byte(text[i - 1])))
      return int64_t(i);
  return -1;
}

int64_t find_top_level_comma(std::string_view text) {
  size_t comma = top_level_comma(text, true);
  return comma == npos ? -1 : int64_t(comma);
}

int64_t find_matching_paren(std::string_view text, size_t open) {
  size_t close = matching_paren(text, open, true);
  return close == npos ? -1 : int64_t(close);
}

std::string substitute_vars(std::string_view text, CustomPropertyMap const& map) {
  BoundedOutput out;
  substitute_style_text(text, map, 0, out);
  return out.take();
}

std::string substitute_style_vars(std::string_view text, ResolvedStyle const& style) {
  return substitute_vars(text, style.custom_properties ? *style.custom_properties : empty_custom_properties());
}

std::string substitute_declaration_vars(std::string_view text, CustomPropertyMap const& map) {
  BoundedOutput out;
  substitute_declaration_text(text, map, 0, out);
  return out.take();
}

std::shared_ptr<CustomPropertyMap const> with_custom_properties(CustomPropertyMap const* inherited,
                                                                CustomPropertyMap const& declared) {
  auto map = inherited ? std::make_shared<CustomPropertyMap>(*inherited) : std::make_shared<CustomPropertyMap>();
  for (auto const& [name, value] : declared) (*map)[name] = value;
  CustomPropertyComputation(*map, declared).run();
  return map;
}

}  // namespace quorvex::detail
