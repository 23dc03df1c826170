// Row actions of virtual lists and trees: the change values the document queues on the list
// node when the user clicks a row, a row's check box or a tree chevron, parsed back into calls
// of the provider.
#include <charconv>
#include <optional>
#include <string_view>

#include "quorvex/virtual_list.hpp"

namespace quorvex {

namespace detail {

namespace {

constexpr std::string_view kCheck = "check:";
constexpr std::string_view kToggle = "toggle:";
constexpr std::string_view kActivate = "activate:";

// An unsigned decimal at the start of `field`, trailing characters ignored; nothing when the
// field does not start with a digit (a sign included) or the number does not fit.
std::optional<std::size_t> leading_index(std::string_view field) {
  if (field.empty() || field.front() < '0' || field.front() > '9') return std::nullopt;
  std::size_t index = 0;
  auto const [end, ec] = std::from_chars(field.data(), field.data() + field.size(), index);
  (void)end;
  if (ec != std::errc()) return std::nullopt;
  return index;
}

// Whether the provider has the row; asks item_count() (an empty function means no rows). The
// document reports indices from its own, possibly stale, markup: rows that are gone are not
// passed on.
template <class D>
bool has_row(VirtualListProviderBase<D>& provider, std::size_t index) {
  if (!provider.item_count) return false;
  auto const count = provider.item_count;  // a copy runs: the provider may replace it
  return index < count();
}

// Callbacks run from copies, so one that replaces itself or destroys its provider does not
// destroy the function it is running in; item_count() may destroy the provider too, so the
// handle is resolved again before the action runs.
template <class P>
void apply_activate_action(WeakTrackable<P> const& handle, std::string_view value) {
  if (!value.starts_with(kActivate)) return;
  std::string_view const rest = value.substr(kActivate.size());
  std::size_t const colon = rest.find(':');
  if (colon == std::string_view::npos) return;
  std::optional<std::size_t> const index = leading_index(rest.substr(0, colon));
  if (!index) return;
  std::string_view const mode = rest.substr(colon + 1);
  SelectMod const mod = mode == "toggle" ? SelectMod::Toggle : mode == "range" ? SelectMod::Range : SelectMod::Replace;
  P* provider = handle.get();
  if (!provider || !provider->activate || !has_row(*provider, *index)) return;
  provider = handle.get();
  if (!provider || !provider->activate) return;
  auto const activate = provider->activate;
  activate(*index, mod);
}

}  // namespace

template <class Derived>
bool apply_check_action(VirtualListProviderBase<Derived>& provider, std::string_view value) {
  if (!value.starts_with(kCheck)) return false;
  std::string_view const rest = value.substr(kCheck.size());
  std::size_t const colon = rest.find(':');
  if (colon == std::string_view::npos) return true;
  std::optional<std::size_t> const index = leading_index(rest.substr(0, colon));
  if (!index || !provider.set_checked) return true;
  bool const checked = rest.substr(colon + 1) == "1";
  // item_count() may destroy the provider: it is looked up again before set_checked runs.
  auto const handle = WeakTrackable<Trackable>::to(&provider);
  if (!has_row(provider, *index) || !handle.get() || !provider.set_checked) return true;
  auto const set_checked = provider.set_checked;
  set_checked(*index, checked);
  return true;
}

template bool apply_check_action(VirtualListProviderBase<VirtualListProvider>&, std::string_view);
template bool apply_check_action(VirtualListProviderBase<VirtualTreeProvider>&, std::string_view);

std::function<void(std::string_view)> virtual_activation_handler(VirtualListProvider const& provider) {
  return [handle = WeakTrackable<VirtualListProvider>::to(&provider)](std::string_view value) {
    VirtualListProvider* const list = handle.get();
    if (!list) return;  // destroyed: its rows call nothing
    if (apply_check_action(*list, value)) return;
    apply_activate_action(handle, value);
  };
}

std::function<void(std::string_view)> virtual_tree_handler(VirtualTreeProvider const& provider) {
  return [handle = WeakTrackable<VirtualTreeProvider>::to(&provider)](std::string_view value) {
    VirtualTreeProvider* tree = handle.get();
    if (!tree) return;
    if (apply_check_action(*tree, value)) return;
    if (value.starts_with(kToggle)) {
      std::optional<std::size_t> const index = leading_index(value.substr(kToggle.size()));
      if (!index || !tree->toggle || !has_row(*tree, *index) || !(tree = handle.get()) || !tree->toggle) return;
      auto const toggle = tree->toggle;
      toggle(*index);
      return;
    }
    apply_activate_action(handle, value);
  };
}

}  // namespace detail

}  // namespace quorvex
