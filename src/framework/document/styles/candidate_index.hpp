// The document's elements by class token, id and local name, so that a change whose reach is
// large (a class on the body) finds the elements it can re-match (RestyleCandidates) without a
// walk over everything it reaches.
//
// Built on first need by one walk over the document and kept while the tree holds still (the
// DOM's tree version); class and id writes after the build are noted (the attribute callback
// of the model layer) and looked at on every query, until there are so many that the index is
// dropped and built again. Entries whose element lost the token since are harmless: a
// re-match of an element whose matches did not change changes nothing. Keys are ASCII
// lower-cased, as the candidate tests compare without case.
//
// Threading: UI thread. Nothing throws except the allocator.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

struct CandidateIndex {
  dom::Document const* dom = nullptr;
  uint64_t tree_version = 0;
  size_t element_count = 0;
  std::unordered_map<std::string, std::vector<dom::Element*>> classes, ids, types;
  // Elements whose class or id was written since the build (repeats of the last one left out).
  std::vector<dom::Element*> renamed;
};

// How a change's candidates within a region are best found.
enum class CandidateSource : uint8_t {
  Walk,    // a walk over the region, testing each element (a small region, or candidates
           // without class, id or type tests)
  Listed,  // appended to `out` by indexed_candidates()
  Most,    // the region is the body or above and at least half the document's elements are
           // candidates: re-matching all of it in one walk costs less than listing them
};
// Listed: the HTML elements within `region` (the node and its descendants) that pass the
// candidate tests, with perhaps some that passed them when the index was built, appended to `out`
// without repeats, in no particular order. Otherwise nothing is appended.
CandidateSource indexed_candidates(DocumentImpl& doc, RestyleCandidates const& candidates, dom::Node* region,
                                   std::vector<dom::Element*>& out);

// Regions of fewer blocks than this are walked: the walk costs less than building the index.
// Tests set it to 0 to reach the index on small pages.
extern size_t candidate_index_small_region;

// The element's class or id was written.
void note_candidate_names_changed(DocumentImpl& doc, dom::Element* element);

}  // namespace quorvex::detail
