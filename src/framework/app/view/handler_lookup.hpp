// The handlers of one node of a View, read from its tables by id, for the App that routes a
// change to them without a list of every binding.
#pragma once

#include <functional>
#include <string_view>

#include "quorvex/view.hpp"

namespace quorvex::detail {

struct NodeValueHandlers {
  // False when the tables cannot answer for the id alone (several nodes hold it): the caller
  // reads the binding lists instead.
  bool known = false;
  // The node's change and commit handlers, as View::change_bindings and commit_bindings give
  // them; null where it has none, or where no node of the tree holds the id.
  std::function<void(std::string_view)> const* change = nullptr;
  std::function<void(std::string_view)> const* commit = nullptr;
};

NodeValueHandlers value_handlers_of(View const& view, StableId id);

}  // namespace quorvex::detail
