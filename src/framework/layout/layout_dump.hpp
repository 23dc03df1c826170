// The layout dump: with the environment variable QUORVEX_LAYOUT_DUMP set (any value, read once
// per process), every layout pass writes one line per block to standard error:
//   [blk <index> p=<parent>] <tag> cls='<classes, each followed by a space>' bounds=x,y wxh
//   h=<style height> minh=<style min-height> disp=<display> pos=<position> flexdir=<direction>
// (one line each, formatted as in write_layout_dump). Anyone can compare the boxes of a page of
// their own with a browser's.
#pragma once

#include <cstdio>
#include <vector>

#include "framework/document/document_impl.hpp"
#include "framework/style/style_table.hpp"

namespace quorvex::detail {

bool layout_dump_enabled();
// Writes the lines for the document's blocks with the pass's styles to `out`.
void write_layout_dump(std::FILE* out, DocumentImpl const& doc, StyleTable const& styles);

}  // namespace quorvex::detail
