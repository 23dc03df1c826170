// Where a change made now goes: the pass sink (or the sink lent to a child build), else nowhere.
#include "framework/app/view/view_state.hpp"

namespace quorvex {

ViewSink* View::current_sink() const {
  detail::ViewState const& s = *state_;
  return s.in_pass || s.sink_lent ? s.pass_sink : nullptr;
}

void View::with_mutation_sink(std::function<void(ViewSink*)> const& step) {
  if (!step) return;
  step(current_sink());
}

void View::emit_mutation(MutationStep const& step) {
  if (!step) return;
  with_mutation_sink([&](ViewSink* sink) {
    if (sink) step(*sink);
  });
}

}  // namespace quorvex
