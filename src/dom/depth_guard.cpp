// The nesting pre-scan. It follows the HTML tokenizer only as far as needed to find tags
// (comments, raw-text elements, quoted attribute values, CDATA, plaintext) and models the
// tree builder's stack of open elements roughly: explicit end tags pop to their match, and the
// commonest implied end tags (p, li, dt/dd, option, table parts) are applied. It only ever
// changes markup nested deeper than the limit, so its approximations do not touch ordinary
// documents.
#include "dom/depth_guard.hpp"

#include <unordered_map>
#include <vector>

#include "dom/internal.hpp"

namespace quorvex::dom::detail {

namespace {

struct StringHash {
    size_t operator()(String const& s) const { return std::hash<std::string_view>{}({s.data(), s.size()}); }
};

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool is_void(std::string_view n) {
    static constexpr std::string_view kVoid[] = {"area", "base", "basefont", "bgsound", "br",    "col",
                                                 "embed", "frame", "hr",     "image",   "img",   "input",
                                                 "keygen", "link", "meta",   "param",   "source", "track",
                                                 "wbr",  "isindex", "menuitem"};
    for (auto v : kVoid)
        if (v == n) return true;
    return false;
}

bool is_raw_text(std::string_view n) {
    static constexpr std::string_view kRaw[] = {"script", "style",   "textarea", "title",
                                                "xmp",    "iframe",  "noembed",  "noframes"};
    for (auto v : kRaw)
        if (v == n) return true;
    return false;
}

bool closes_p(std::string_view n) {
    static constexpr std::string_view kBlocks[] = {
        "address", "article", "aside",  "blockquote", "center", "details", "dialog",  "dir",
        "div",     "dl",      "fieldset", "figcaption", "figure", "footer", "header", "hgroup",
        "main",    "menu",    "nav",    "ol",         "p",      "section", "summary", "ul",
        "h1",      "h2",      "h3",     "h4",         "h5",     "h6",      "pre",     "listing",
        "form",    "table",   "plaintext"};
    for (auto v : kBlocks)
        if (v == n) return true;
    return false;
}

class Scanner {
public:
    Scanner(std::string_view in, uint32_t max_depth, bool foreign, String& out)
        : in_(in), max_(max_depth), out_(out), foreign_(foreign ? 1 : 0) {}

    std::string_view run() {
        size_t i = 0;
        while (i < in_.size()) {
            size_t lt = in_.find('<', i);
            if (lt == std::string_view::npos || lt + 1 >= in_.size()) break;
            i = step(lt);
            if (i == std::string_view::npos) break;
        }
        if (!changed_) return in_;
        out_.append(in_.substr(copied_));
        return {out_.data(), out_.size()};
    }

private:
    struct Entry {
        uint32_t name;
        bool is_virtual;
    };

    // Handles the markup at `lt` ('<'); returns where scanning resumes, npos to stop.
    size_t step(size_t lt) {
        std::string_view rest = in_.substr(lt);
        if (rest.starts_with("<!--")) {
            if (rest.size() > 4 && rest[4] == '>') return lt + 5;
            if (rest.substr(4).starts_with("->")) return lt + 6;
            size_t end = in_.find("-->", lt + 4);
            return end == std::string_view::npos ? end : end + 3;
        }
        if (rest.starts_with("<![CDATA[") && foreign_ > 0) {
            size_t end = in_.find("]]>", lt + 9);
            return end == std::string_view::npos ? end : end + 3;
        }
        char c = rest[1];
        if (c == '!' || c == '?') return skip_to_gt(lt + 2);
        if (c == '/') {
            if (rest.size() > 2 && is_alpha(rest[2])) return end_tag(lt);
            return skip_to_gt(lt + 2);
        }
        if (is_alpha(c)) return start_tag(lt);
        return lt + 1;
    }

    size_t skip_to_gt(size_t from) {
        size_t gt = in_.find('>', from);
        return gt == std::string_view::npos ? gt : gt + 1;
    }

    // Reads a tag name starting at `from`; returns its end.
    size_t read_name(size_t from) {
        name_.clear();
        size_t i = from;
        while (i < in_.size() && !is_space(in_[i]) && in_[i] != '/' && in_[i] != '>') name_.push_back(ascii_lower(in_[i++]));
        return i;
    }

    // Skips attributes to just past the closing '>' of a start tag; sets `self_closing`.
    size_t skip_attributes(size_t i, bool& self_closing) {
        self_closing = false;
        while (i < in_.size()) {
            char c = in_[i];
            if (c == '>') return i + 1;
            if (c == '/') {
                self_closing = i + 1 < in_.size() && in_[i + 1] == '>';
                ++i;
                continue;
            }
            if (c == '=') {
                ++i;
                while (i < in_.size() && is_space(in_[i])) ++i;
                if (i < in_.size() && (in_[i] == '"' || in_[i] == '\'')) {
                    size_t close = in_.find(in_[i], i + 1);
                    if (close == std::string_view::npos) return close;
                    i = close + 1;
                } else {
                    while (i < in_.size() && !is_space(in_[i]) && in_[i] != '>') ++i;
                }
                continue;
            }
            ++i;
        }
        return std::string_view::npos;
    }

    uint32_t id_of(std::string_view name) {
        auto it = ids_.find(String(name.data(), name.size()));
        if (it != ids_.end()) return it->second;
        uint32_t id = uint32_t(counts_.size());
        ids_.emplace(String(name.data(), name.size()), id);
        names_.push_back(String(name.data(), name.size()));
        counts_.push_back(0);
        return id;
    }
    std::string_view name_of(uint32_t id) const { return {names_[id].data(), names_[id].size()}; }

    void pop() {
        Entry e = stack_.back();
        stack_.pop_back();
        --counts_[e.name];
        std::string_view n = name_of(e.name);
        if ((n == "svg" || n == "math") && foreign_ > 0) --foreign_;
    }

    // Pops to and including the nearest `name` when it stands within the top `reach` entries,
    // never past one of `stops`. Returns whether the entry popped was virtual.
    bool pop_to(std::string_view name, size_t reach, std::initializer_list<std::string_view> stops) {
        uint32_t id = id_of(name);
        if (counts_[id] == 0) return false;
        size_t n = stack_.size();
        for (size_t k = 0; k < n && k < reach; ++k) {
            Entry const& e = stack_[n - 1 - k];
            if (e.name == id) {
                bool was_virtual = e.is_virtual;
                for (size_t j = 0; j <= k; ++j) pop();
                return was_virtual;
            }
            std::string_view en = name_of(e.name);
            for (auto s : stops)
                if (s == en) return false;
        }
        return false;
    }

    void implied_closes(std::string_view n) {
        constexpr size_t kReach = 32;
        if (n == "li") pop_to("li", kReach, {"ul", "ol", "table"});
        else if (n == "dt" || n == "dd") {
            pop_to("dt", kReach, {"dl", "table"});
            pop_to("dd", kReach, {"dl", "table"});
        } else if (n == "option" || n == "optgroup") {
            pop_to("option", 1, {});
            if (n == "optgroup") pop_to("optgroup", 1, {});
        } else if (n == "td" || n == "th") {
            pop_to("td", kReach, {"table", "tr"});
            pop_to("th", kReach, {"table", "tr"});
        } else if (n == "tr") {
            pop_to("tr", kReach, {"table"});
        } else if (n == "tbody" || n == "thead" || n == "tfoot") {
            pop_to("tbody", kReach, {"table"});
            pop_to("thead", kReach, {"table"});
            pop_to("tfoot", kReach, {"table"});
        }
        if (closes_p(n)) pop_to("p", kReach, {"button", "table", "td", "th", "template", "object", "caption"});
    }

    void mark_change_at(size_t pos) {
        if (!changed_) {
            changed_ = true;
            out_.clear();
        }
        out_.append(in_.substr(copied_, pos - copied_));
        copied_ = pos;
    }

    size_t start_tag(size_t lt) {
        size_t after_name = read_name(lt + 1);
        bool self_closing = false;
        size_t end = skip_attributes(after_name, self_closing);
        if (end == std::string_view::npos) return end;
        std::string_view n(name_.data(), name_.size());
        if (foreign_ == 0) {
            if (n == "plaintext") return std::string_view::npos;
            if (is_void(n) || n == "html" || n == "head" || n == "body") return end;
            if (is_raw_text(n)) return skip_raw_text(end);
        } else if (self_closing) {
            return end;
        }
        if (foreign_ == 0) implied_closes(n);
        std::string_view tag = n;
        uint32_t id = id_of(tag);
        bool is_virtual = stack_.size() >= max_;
        stack_.push_back({id, is_virtual});
        ++counts_[id];
        if (tag == "svg" || tag == "math") ++foreign_;
        if (is_virtual) {
            mark_change_at(end);
            out_.append("</");
            out_.append(tag);
            out_.append(">");
        }
        return end;
    }

    size_t end_tag(size_t lt) {
        read_name(lt + 2);
        size_t end = skip_to_gt(lt + 2);
        if (end == std::string_view::npos) return end;
        std::string_view n(name_.data(), name_.size());
        bool was_virtual = pop_to(n, SIZE_MAX, {});
        if (was_virtual) {
            mark_change_at(lt);  // drop the end tag of an element closed early
            copied_ = end;
        }
        return end;
    }

    size_t skip_raw_text(size_t from) {
        std::string_view n(name_.data(), name_.size());
        for (size_t i = from;;) {
            size_t lt = in_.find("</", i);
            if (lt == std::string_view::npos) return lt;
            size_t k = lt + 2;
            bool match = in_.size() - k >= n.size();
            for (size_t j = 0; match && j < n.size(); ++j) match = ascii_lower(in_[k + j]) == n[j];
            if (match) {
                size_t after = k + n.size();
                if (after >= in_.size() || is_space(in_[after]) || in_[after] == '/' || in_[after] == '>')
                    return skip_to_gt(after);
            }
            i = lt + 2;
        }
    }

    std::string_view in_;
    uint32_t max_;
    String& out_;
    int foreign_;
    bool changed_ = false;
    size_t copied_ = 0;
    String name_;
    std::vector<Entry, mem::StdAllocator<Entry>> stack_;
    std::vector<uint32_t, mem::StdAllocator<uint32_t>> counts_;
    std::vector<String, mem::StdAllocator<String>> names_;
    std::unordered_map<String, uint32_t, StringHash, std::equal_to<String>,
                       mem::StdAllocator<std::pair<String const, uint32_t>>>
        ids_;
};

}  // namespace

std::string_view limit_nesting(std::string_view html, uint32_t max_depth, bool foreign, String& rewritten) {
    if (max_depth == 0) max_depth = 1;
    // Fewer '<' than the limit cannot nest deeper than it.
    size_t tags = 0;
    for (char c : html)
        if (c == '<' && ++tags > max_depth) break;
    if (tags <= max_depth) return html;
    Scanner scanner(html, max_depth, foreign, rewritten);
    return scanner.run();
}

}  // namespace quorvex::dom::detail
