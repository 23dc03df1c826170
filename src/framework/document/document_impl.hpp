// The document model: the record that holds all state of one document, and the rules every
// operation on it keeps. Read this header first.
//
// The record is made of parts, each in the folder of its owner and each owning its fields:
//   model      model/model_state.hpp         the page, the DOM and its hooks, the block list,
//                                            the immediate-mode runtime, weak handles, the id
//   styles     styles/style_state.hpp        style store, attached sheets and their scanned
//                                            rules, media blocks, resolver, root style
//   frame      frame/frame_state.hpp         content size, repaint and relayout requests
//   queues     frame/frame_state.hpp         widget activations, changes and list scrolls
//   mutations  mutations/mutation_state.hpp  the View's sink and the mutation batch
//   input      input/input_state.hpp         hover, press and focus, gestures, clipboard
//   text       text_edit/text_edit_state.hpp text-control values, carets, history, composition
//   controls   controls/control_state.hpp    the framework controls' drags and links
//   dock       docking/dock_state.hpp        the docking workspace's flags and drags
//   passes     (below; the layout area's)    what layout and painting keep between runs
//   deferred   model/deferred_changes.hpp    changes asked for while the document is at work,
//                                            waiting for that work to end (loads keep them)
// A part is reached by its member: `doc.input.hovered_block`, `doc.styles.resolver`. Each part
// resets itself on a load (`reset_for_load`) and drops what refers to a removed or destroyed node
// (`forget_node`, `forget_destroyed`); the load and the DOM's hooks ask every part.
//
// The operations are free functions in the folders beside the parts:
//   model/      block.hpp (the Block record and the pre-order invariants of the block list),
//               dom_access.hpp (tag, attribute, class and text readers over the DOM), blocks.hpp
//               (block accessors, element and block lookups, metadata refresh), load.hpp
//               (Document::set_html), weak_handles.hpp (DomHandle and the DOM lifetime hooks),
//               lookups.hpp (shared small lookups), imm_runtime.hpp
//   styles/     stylesheets.hpp (attaching sheets, media blocks that follow the viewport, author
//               sheets), style_rules.hpp, rebuild.hpp (rebuilding from the current DOM, the root
//               style, viewport changes), restyle.hpp (restyling blocks in place, re-matching,
//               reveal), selector_deps.hpp (how far an attribute change reaches)
//   collect/    collect.hpp: block collection (with inline_runs.hpp, generated_blocks.hpp,
//               text_controls.hpp, element_text.hpp)
//   frame/      geometry.hpp (scroll offsets, z-index, transforms, visual rectangles, dirty
//               marking, clipping), hit_test.hpp, scrollbars.hpp, scroll_state.hpp (offsets
//               carried across rebuilds), positioned_move.hpp (positioned blocks moved without
//               layout)
//   mutations/  mutation.hpp (attribute and text changes, settled at once or recorded in a
//               batch), document_view_sink.hpp (the sink a View's rebuild emits into),
//               batch.hpp (view mutation batches and their settling)
//   input/      hover.hpp (hover and active chains, focusable ancestors, the chain summary)
//   controls/   control_values.hpp, colorfield.hpp, live_controls.hpp, vector_fields.hpp: what
//               the framework controls write; widget_values.cpp and transient_state.cpp, the
//               Document operations over them
//   docking/    dock_structure.hpp (the whole-document refresh, the raw writes of dock surgery
//               and the pane upkeep), dock_queries.hpp (pane identity, tabs, kinds, numbers),
//               dock_layout.hpp (the layout snapshot), dock_trace.hpp (the dock trace channel)
//
// Ownership: a Document owns one DocumentImpl; the record owns the DOM, the style store, the
// block list and all interaction state. Parts owned by later subsystems (input dispatch, text
// editing, controls, docking, the passes) are created here with their defaults, reset by a load
// and dropped when the node they refer to is removed or destroyed; their own subsystems give
// them their meaning. Destruction empties the blocks and the style store, destroys the resolver,
// then the DOM (whose destroy hooks still find the record intact), then every part in reverse
// order.
//
// Block indices are valid until the next load or rebuild; element pointers until the element is
// destroyed (the hooks drop every reference the record keeps); DomHandle values check both.
//
// Threading: UI thread only, no locks (the document-id counter is the one exception).
// Errors: nothing throws across the public interface; lookups answer -1, null, false or empty;
// a load that runs out of memory leaves an empty document.
// Depth: no operation recurses on the depth of the DOM or of the block list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "css/css.hpp"
#include "dom/dom.hpp"
#include "framework/document/controls/control_state.hpp"
#include "framework/document/docking/dock_state.hpp"
#include "framework/document/frame/frame_state.hpp"
#include "framework/document/input/input_state.hpp"
#include "framework/document/model/block.hpp"
#include "framework/document/model/deferred_changes.hpp"
#include "framework/document/model/model_state.hpp"
#include "framework/document/mutations/mutation_state.hpp"
#include "framework/document/styles/style_state.hpp"
#include "framework/document/text_edit/text_edit_state.hpp"
#include "quorvex/document.hpp"
#include "quorvex/painter.hpp"
#include "quorvex/view_sink.hpp"

namespace quorvex::detail {

// What the passes above the model (layout and document painting) keep between runs. Their area
// defines the set (framework/layout/pass_caches.hpp); the record owns it, null until the first
// pass, so that a load and a destroyed node reach it like every other part.
class PassCaches {
 public:
  virtual ~PassCaches() = default;
  virtual void reset_for_load() = 0;
  virtual void forget_destroyed(dom::Node* node) = 0;
};

// ---------------------------------------------------------------------------------------------
// The record.

struct DocumentImpl {
  DocumentImpl() = default;
  ~DocumentImpl();
  DocumentImpl(DocumentImpl const&) = delete;
  DocumentImpl& operator=(DocumentImpl const&) = delete;

  ModelState model;
  StyleState styles;
  FrameState frame;
  WidgetQueues queues;
  MutationState mutations;
  InputState input;
  TextEditState text;
  ControlState controls;
  DockState dock;
  std::unique_ptr<PassCaches> passes;
  DeferredChanges deferred;
};

// Hands an HTML element's "style" attribute (when it has a value) to the cascade's inline-style
// parser; null and other elements do nothing.
void parse_inline_style_attr(dom::Element* element);
// The same for every element of the subtree, in pre-order; null does nothing.
void parse_inline_styles_deep(dom::Node* node);

}  // namespace quorvex::detail
