// String lists: a provider list over a vector of strings, with a provider the View keeps per key
// and the rows' selection and checks in IndexSelection objects the application owns.
#include <cmath>
#include <string>

#include "framework/app/view/view_state.hpp"

namespace quorvex {

namespace {

// A string list is configured once, on the first build of its key: the functions read the
// state's items and resolve its handles on every call, so later builds only update those.
void configure(View::StringListState& state, double item_size) {
  View::StringListState* const self = &state;
  state.item_count = [self] { return self->items.size(); };
  state.item_text = [self](std::size_t i) { return i < self->items.size() ? self->items[i] : std::string(); };
  state.is_selected = [self](std::size_t i) {
    IndexSelection const* const selection = self->selection.get();
    return selection && selection->contains(i);
  };
  state.activate = [self](std::size_t i, SelectMod mod) {
    IndexSelection* const selection = self->selection.get();
    // Without rows there is nothing to select, and a range over a count of 0 would be unbounded.
    if (selection && !self->items.empty()) selection->apply(i, mod, self->items.size());
  };
  state.is_checked = [self](std::size_t i) {
    IndexSelection const* const checked = self->checked.get();
    return checked && checked->contains(i);
  };
  // The document reports the box's new state: a row is toggled only when its state differs, so a
  // repeated report cannot undo the user's check.
  state.set_checked = [self](std::size_t i, bool on) {
    IndexSelection* const checked = self->checked.get();
    if (checked && !self->items.empty() && checked->contains(i) != on) {
      checked->apply(i, SelectMod::Toggle, self->items.size());
    }
  };
  if (item_size > 0 && std::isfinite(item_size)) state.default_item_size = item_size;  // else keeps 24
  state.configured = true;
}

}  // namespace

View::StringListState* View::string_list_state(std::string_view key) {
  auto& states = state_->string_lists;
  for (auto& [state_key, state] : states) {
    if (state_key == key) return state.get();
  }
  return states.emplace_back(std::string(key), std::make_unique<StringListState>()).second.get();
}

WidgetRef View::virtual_list(std::string_view key, std::vector<std::string> const& items,
                             StringListOptions const& options, Location loc) {
  StringListState& state = *string_list_state(key);
  if (state.items != items) state.items = items;
  state.selection = detail::WeakTrackable<IndexSelection>::to(options.selection);
  state.checked = detail::WeakTrackable<IndexSelection>::to(options.checked);
  if (!state.configured) configure(state, options.item_size);
  state.checkboxes = state.checked.get() != nullptr;
  return virtual_list(key, state, options.axis, options.classes, loc);
}

WidgetRef View::virtual_list(std::string_view key, std::vector<std::string> const& items, Location loc) {
  return virtual_list(key, items, StringListOptions{}, loc);
}

}  // namespace quorvex
