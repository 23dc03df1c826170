// The providers of virtual lists and trees (VirtualListProvider, VirtualTreeProvider) and the
// View's three list builders (virtual_list, virtual_tree, virtual_string_list).
//
// A provider's callback members hold thunks around Python callables, shared through the callable
// bridge (bridge.hpp). Two kinds:
//  - queries answer the builders during a pass: a Python exception goes to the unraisable hook
//    under the member's context name and the query answers its neutral value (0, 0.0, "",
//    false); a result that does not convert is not contained: the cast error passes through the
//    builder to its Python caller as RuntimeError;
//  - actions are called for their effect and contain every failure (guarded_py_call).
// Every thunk calls through a local copy of its holder, so a callable that replaces itself (and
// with it the thunk it runs in) finishes.
//
// The native View holds providers and selections only weakly. The builders make the View keep
// the Python objects it was handed, one per list and role (View::hold), so a View rebuilt with
// fresh providers keeps only the last ones, and they all go with the View.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "body.hpp"
#include "bridge.hpp"
#include "conduit.hpp"
#include "quorvex/view.hpp"
#include "quorvex/virtual_list.hpp"
#include "view_binding.hpp"

namespace py = pybind11;

namespace quorvex::python {

namespace {

using detail::PyCallableRef;

// The builder sites of the three list builders (defined at the end of this file).
std::source_location virtual_list_site();
std::source_location virtual_tree_site();
std::source_location virtual_string_list_site();

// --- Thunks ----------------------------------------------------------------------------------

// A query: R(Args...) answered by the callable, converted by the binding library's standard
// conversion for R.
template <class R, class... Args>
struct QueryThunk {
  PyCallableRef ref;
  char const* context;

  R operator()(Args... args) const {
    PyCallableRef const self = ref;  // the member may be replaced while the callable runs
    char const* const name = context;
    py::gil_scoped_acquire gil;
    try {
      py::object const result = py::handle(self->object)(args...);
      return result.template cast<R>();
    } catch (py::error_already_set& e) {
      e.discard_as_unraisable(name);
    }
    return R{};
  }
};

template <class R, class... Args>
std::function<R(Args...)> query(py::function&& callable, char const* context) {
  return QueryThunk<R, Args...>{detail::share_py_callable(std::move(callable)), context};
}

// The SelectMod member for a mode, the enumeration's own object for a known value.
py::object select_mod_object(SelectMod mod) {
  py::object const type = py::type::of<SelectMod>();
  switch (mod) {
    case SelectMod::Replace: return type.attr("Replace");
    case SelectMod::Toggle: return type.attr("Toggle");
    case SelectMod::Range: return type.attr("Range");
  }
  return py::cast(mod);
}

std::function<void(View&, std::size_t)> build_item_action(py::function&& callable) {
  return [ref = detail::share_py_callable(std::move(callable))](View& view, std::size_t index) {
    PyCallableRef const self = ref;
    detail::guarded_py_call("on_build_item", [&] {
      detail::lend_to_python(view, &retired_view(),
                             [&](py::handle wrapper) { py::handle(self->object)(wrapper, index); });
    });
  };
}

std::function<void(std::size_t, SelectMod)> activate_action(py::function&& callable) {
  return [ref = detail::share_py_callable(std::move(callable))](std::size_t index, SelectMod mod) {
    PyCallableRef const self = ref;
    detail::guarded_py_call("on_activate", [&] { py::handle(self->object)(index, select_mod_object(mod)); });
  };
}

std::function<void(std::size_t, bool)> set_checked_action(py::function&& callable) {
  return [ref = detail::share_py_callable(std::move(callable))](std::size_t index, bool checked) {
    PyCallableRef const self = ref;
    detail::guarded_py_call("on_set_checked", [&] { py::handle(self->object)(index, py::bool_(checked)); });
  };
}

std::function<void(std::size_t)> toggle_action(py::function&& callable) {
  return [ref = detail::share_py_callable(std::move(callable))](std::size_t index) {
    PyCallableRef const self = ref;
    detail::guarded_py_call("on_toggle", [&] { py::handle(self->object)(index); });
  };
}

// --- Provider classes ------------------------------------------------------------------------

// The setters return the provider itself: the binding library answers the existing object.
constexpr auto kSelf = py::return_value_policy::reference;

template <class P>
void def_item_count(py::class_<P>& c) {
  c.def(
      "on_item_count",
      [](P& p, py::function f) -> P& {
        p.item_count = query<std::size_t>(std::move(f), "on_item_count");
        return p;
      },
      kSelf);
}

template <class P>
void def_item_text(py::class_<P>& c) {
  c.def(
      "on_item_text",
      [](P& p, py::function f) -> P& {
        p.item_text = query<std::string, std::size_t>(std::move(f), "on_item_text");
        return p;
      },
      kSelf);
}

// on_is_selected, on_activate, default_item_size, checkboxes, on_is_checked, on_set_checked: the
// tail both classes share, in their order.
template <class P>
void def_selection_tail(py::class_<P>& c) {
  c.def(
       "on_is_selected",
       [](P& p, py::function f) -> P& {
         p.is_selected = query<bool, std::size_t>(std::move(f), "on_is_selected");
         return p;
       },
       kSelf)
      .def(
          "on_activate",
          [](P& p, py::function f) -> P& {
            p.activate = activate_action(std::move(f));
            return p;
          },
          kSelf)
      .def(
          "default_item_size",
          [](P& p, double px) -> P& {
            // Only a finite size above 0 is a size: 0, negatives, NaN and infinities change nothing.
            if (px > 0 && std::isfinite(px)) p.default_item_size = px;
            return p;
          },
          kSelf)
      .def(
          "checkboxes",
          [](P& p, bool on) -> P& {
            p.checkboxes = on;
            return p;
          },
          kSelf)
      .def(
          "on_is_checked",
          [](P& p, py::function f) -> P& {
            p.is_checked = query<bool, std::size_t>(std::move(f), "on_is_checked");
            return p;
          },
          kSelf)
      .def(
          "on_set_checked",
          [](P& p, py::function f) -> P& {
            p.set_checked = set_checked_action(std::move(f));
            return p;
          },
          kSelf);
}

// --- Keeping what a list refers to ------------------------------------------------------------

// The name a list's object is held under in its View: the role, the list's parent (the open
// element, else the root) and the key, so lists of one key under different parents keep their
// own objects.
std::string held_name(View& view, std::string_view role, std::string_view key) {
  auto const& open = view.open_nodes();
  StableId const parent = open.empty() ? view.root().id : open.back()->id;
  std::string name(role);
  name += '\x1f';
  name += std::to_string(parent);
  name += '\x1f';
  name += key;
  return name;
}

// The Python object that owns a native object handed in as an argument (None for none): the
// binding library answers the existing instance.
template <class T>
py::object python_object(T* native) {
  return native ? py::cast(native, py::return_value_policy::reference) : py::none();
}

// Makes the View keep `object` for the list (None releases what it kept for that role).
void keep_with_view(View& view, std::string_view role, std::string_view key, py::handle object) {
  std::string const name = held_name(view, role, key);
  if (object.is_none()) {
    view.hold(name, nullptr);
    return;
  }
  view.hold(name, detail::share_py_callable(py::reinterpret_borrow<py::object>(object)));
}

// The string list's items: any sequence of str (a list or a tuple), never a str itself.
std::vector<std::string> string_items(py::handle items) {
  if (!py::isinstance<py::sequence>(items) || py::isinstance<py::str>(items) || py::isinstance<py::bytes>(items) ||
      PyByteArray_Check(items.ptr()))
    throw py::type_error("virtual_string_list(): items must be a sequence of str");
  py::sequence const seq = py::reinterpret_borrow<py::sequence>(items);
  std::vector<std::string> out;
  out.reserve(seq.size());
  for (py::handle item : seq) {
    if (!PyUnicode_Check(item.ptr())) throw py::type_error("virtual_string_list(): items must be a sequence of str");
    Py_ssize_t size = 0;
    char const* const text = PyUnicode_AsUTF8AndSize(item.ptr(), &size);
    if (!text) throw py::error_already_set();
    out.emplace_back(text, std::size_t(size));
  }
  return out;
}

}  // namespace

void bind_providers(py::module_& m) {
  py::class_<VirtualListProvider> list(m, "VirtualListProvider");
  list.def(py::init<>());
  def_item_count(list);
  list.def(
      "on_item_size",
      [](VirtualListProvider& p, py::function f) -> VirtualListProvider& {
        p.item_size = query<double, std::size_t>(std::move(f), "on_item_size");
        return p;
      },
      kSelf);
  def_item_text(list);
  list.def(
      "on_build_item",
      [](VirtualListProvider& p, py::function f) -> VirtualListProvider& {
        p.build_item = build_item_action(std::move(f));
        return p;
      },
      kSelf);
  def_selection_tail(list);
  add_conduit(list);

  py::class_<VirtualTreeProvider> tree(m, "VirtualTreeProvider");
  tree.def(py::init<>());
  def_item_count(tree);
  def_item_text(tree);
  tree.def(
          "on_depth",
          [](VirtualTreeProvider& p, py::function f) -> VirtualTreeProvider& {
            p.depth = query<int, std::size_t>(std::move(f), "on_depth");
            return p;
          },
          kSelf)
      .def(
          "on_is_expandable",
          [](VirtualTreeProvider& p, py::function f) -> VirtualTreeProvider& {
            p.is_expandable = query<bool, std::size_t>(std::move(f), "on_is_expandable");
            return p;
          },
          kSelf)
      .def(
          "on_is_expanded",
          [](VirtualTreeProvider& p, py::function f) -> VirtualTreeProvider& {
            p.is_expanded = query<bool, std::size_t>(std::move(f), "on_is_expanded");
            return p;
          },
          kSelf)
      .def(
          "on_toggle",
          [](VirtualTreeProvider& p, py::function f) -> VirtualTreeProvider& {
            p.toggle = toggle_action(std::move(f));
            return p;
          },
          kSelf);
  def_selection_tail(tree);
  add_conduit(tree);
}

void bind_view_virtual_lists(ViewClass& view) {
  // Provider and axis arrive as pointers: None passes argument matching (a reference would turn it
  // into TypeError) and is refused here with an empty RuntimeError, before anything is kept or built.
  view.def(
          "virtual_list",
          [](View& v, std::string_view key, VirtualListProvider* provider, Axis const* axis, std::string_view classes) {
            if (!provider || !axis) throw std::runtime_error("");
            keep_with_view(v, "provider", key, python_object(provider));
            return v.virtual_list(key, *provider, *axis, classes, virtual_list_site());
          },
          py::arg("key"), py::arg("provider"), py::arg("axis") = Axis::Vertical, py::arg("classes") = "",
          "Add a recycling virtual list bridged to a VirtualListProvider. Only the rows under the viewport (plus "
          "overscan) are built; the list follows the scrollbar/wheel/keyboard automatically.")
      .def(
          "virtual_tree",
          [](View& v, std::string_view key, VirtualTreeProvider* provider, std::string_view classes) {
            if (!provider) throw std::runtime_error("");
            keep_with_view(v, "provider", key, python_object(provider));
            return v.virtual_tree(key, *provider, classes, virtual_tree_site());
          },
          py::arg("key"), py::arg("provider"), py::arg("classes") = "",
          "Add a recycling virtual tree over a VirtualTreeProvider's flattened, currently-expanded nodes.")
      .def(
          "virtual_string_list",
          [](View& v, std::string_view key, py::handle items, double item_size, IndexSelection* selection,
             IndexSelection* checked, std::string_view classes) {
            std::vector<std::string> const strings = string_items(items);
            keep_with_view(v, "selection", key, python_object(selection));
            keep_with_view(v, "checked", key, python_object(checked));
            View::StringListOptions options;
            options.item_size = item_size;
            options.axis = Axis::Vertical;
            options.selection = selection;
            options.checked = checked;
            options.classes = classes;
            return v.virtual_list(key, strings, options, virtual_string_list_site());
          },
          py::arg("key"), py::arg("items"), py::arg("item_size") = 24.0, py::arg("selection") = py::none(),
          py::arg("checked") = py::none(), py::arg("classes") = "",
          "Display an array of strings as a virtual list. Pass a selection IndexSelection for click selection, or "
          "checked for checkboxes. items is a sequence of str (a list or a tuple; str, bytes and bytearray "
          "themselves are refused with TypeError), copied at the call; the View keeps both selections, one per "
          "list key.");
}

}  // namespace quorvex::python

// The builder sites of the list builders. They name the module's bindings source as the other
// builders' sites do (quorvex_py.cpp), on lines far past that file's end, so that no site added
// there can meet them: keyless lists get identities of their own that never move.
#line 9001 "bindings/python/src/quorvex_py.cpp"
namespace quorvex::python {
namespace {
std::source_location virtual_list_site() { return std::source_location::current(); }
std::source_location virtual_tree_site() { return std::source_location::current(); }
std::source_location virtual_string_list_site() { return std::source_location::current(); }
}  // namespace
}  // namespace quorvex::python
