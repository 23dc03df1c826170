// The layout dump.
#include "framework/layout/layout_dump.hpp"

#include <cstdlib>
#include <string>

#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"

namespace quorvex::detail {

bool layout_dump_enabled() {
  // Only presence is tested, so an empty value enables the dump too; the static keeps the first
  // answer for the whole process.
  static bool const enabled = std::getenv("QUORVEX_LAYOUT_DUMP") != nullptr;
  return enabled;
}

void write_layout_dump(std::FILE* out, DocumentImpl const& doc, StyleTable const& styles) {
  BlockList const& blocks = doc.model.blocks;
  std::string classes;
  for (size_t i = 0; i < blocks.size() && i < styles.size(); ++i) {
    Block const& b = blocks[i];
    ComputedStyle const& s = styles[i];
    classes.clear();
    for_each_class_token(block_class_name(doc, b), [&classes](std::string_view c) {
      classes.append(c).push_back(' ');
      return false;
    });
    // Bounds come from the laid-out box, while h and minh are the style's own values, with a
    // negative h for auto. The last three fields are raw enumerator numbers, so reordering those
    // enums changes the output.
    std::fprintf(out, "[blk %2zu p=%2d] <%s> cls='%s' bounds=%d,%d %dx%d h=%d minh=%d disp=%d pos=%d flexdir=%d\n", i,
                 b.parent, b.tag.c_str(), classes.c_str(), b.rect.x, b.rect.y, b.rect.w, b.rect.h, s.height,
                 s.min_height, int(s.display), int(s.position), int(s.flex_direction));
  }
  // Flushing after the last block gets the whole pass out even if the process dies soon after.
  std::fflush(out);
}

}  // namespace quorvex::detail
