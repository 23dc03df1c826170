// Where a change made now goes: the pass sink (or the sink lent to a child build), else the
// mutation dispatch, else the patch queue of the last begin(RemotePatchQueue*), else nowhere.
#include "framework/app/view/view_state.hpp"

namespace quorvex {

ViewSink* View::current_sink() const {
  detail::ViewState const& s = *state_;
  return s.in_pass || s.sink_lent ? s.pass_sink : nullptr;
}

void View::set_mutation_dispatch(MutationDispatch dispatch) {
  state_->mutation_dispatch = std::move(dispatch);
  state_->remembered_queue = {};
}

void View::with_mutation_sink(std::function<void(ViewSink*)> const& step) {
  if (!step) return;
  detail::ViewState& s = *state_;
  if (ViewSink* sink = current_sink()) {
    step(sink);
  } else if (s.mutation_dispatch) {
    MutationDispatch const dispatch = s.mutation_dispatch;  // the step may replace it
    dispatch([&step](ViewSink& lent) { step(&lent); });
  } else if (s.remembered_queue.get()) {
    RemotePatchSink queue_sink(s.remembered_queue);
    step(&queue_sink);
  } else {
    step(nullptr);
  }
}

void View::emit_mutation(MutationStep const& step) {
  if (!step) return;
  with_mutation_sink([&](ViewSink* sink) {
    if (sink) step(*sink);
  });
}

}  // namespace quorvex
