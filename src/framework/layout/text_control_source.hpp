// A text control's caret, selection, pre-edit and line layout as document painting reads them:
// text editing's state of one block behind the painter's TextControlSource.
#pragma once

#include <cstdint>

#include "framework/document/document_impl.hpp"
#include "framework/layout/paint/text_paint.hpp"

namespace quorvex::detail {

class DocumentTextControl final : public TextControlSource {
 public:
  DocumentTextControl(DocumentImpl& doc, int32_t block) : doc_(doc), block_(block) {}

  TextBoxGeometry geometry(Painter& painter) override;
  TextLineLayout const* layout(TextBoxGeometry const& geometry, Painter& painter) override;
  bool selection(uint64_t& start, uint64_t& end) const override;
  bool caret_shown() const override;
  uint64_t caret_offset() const override;
  bool composition(uint64_t& begin, uint64_t& end, uint64_t& clause_begin, uint64_t& clause_end) const override;

 private:
  Block const& block() const { return doc_.model.blocks[size_t(block_)]; }

  DocumentImpl& doc_;
  int32_t block_;
  TextLineLayout view_;
};

}  // namespace quorvex::detail
