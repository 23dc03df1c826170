// The nesting builders of the View (containers, panels, elements, cards, foldouts, toolbars, menu
// bars, menus, trees, status bars) and the leaves that go inside them (menu rows, separators,
// brand, spacer, meta text, icon buttons, splitters, tree rows, colour fields), with the canvas
// and the lookup by name that the module registers among them.
//
// A `build` callable is called at once with the very same Python View. The element it fills is
// closed again before the method returns, also when build raises: the scoped forms hold a native
// scope that closes on unwinding, and the callable forms close back to their entry depth
// themselves, since the native menu openers do not when their builder throws.
#include <pthread.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bridge.hpp"
#include "view_binding.hpp"

namespace py = pybind11;

namespace quorvex::python {

namespace {

// Nested builds recurse through the binding library, the interpreter and the native View on the
// machine stack, and the interpreter's own depth limit counts only its frames. A build that
// would leave less than this much of the thread's stack raises RecursionError instead.
constexpr std::size_t kStackReserve = 512 * 1024;

// The lowest usable address of the calling thread's stack, or 0 when it is unknown.
std::uintptr_t stack_floor() {
  // The lambda runs once per thread, on that thread's first call, and the result is kept, a 0 for
  // failure included. It has to be per thread because each thread has a stack of its own; a floor
  // shared by the process would measure one thread's depth against another's stack.
  thread_local std::uintptr_t floor = [] {
    pthread_attr_t attr;
    // When this call fails, attr was never initialised, so the early return must leave it alone
    // and not destroy it.
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return std::uintptr_t(0);
    void* base = nullptr;
    std::size_t size = 0;
    // The result code is kept so that attr can be destroyed on both outcomes before base is
    // judged. pthread_attr_getstack reports the lowest address of the stack, which is the end that
    // a downward-growing stack runs towards; size is only there because the call requires it.
    int const rc = pthread_attr_getstack(&attr, &base, &size);
    pthread_attr_destroy(&attr);
    return rc == 0 ? reinterpret_cast<std::uintptr_t>(base) : std::uintptr_t(0);
  }();
  return floor;
}

// Estimates the stack still free as the distance from a local variable down to the thread's floor.
// The reserve is 524288 bytes: with 600000 bytes left the call returns quietly, with 500000 it
// raises. It needs the GIL, since it may set a Python error.
void check_stack() {
  char here = 0;
  auto const at = reinterpret_cast<std::uintptr_t>(&here);
  std::uintptr_t const floor = stack_floor();
  // A floor of 0 means unknown and turns the check off. The test at > floor has to come before the
  // subtraction, because these are unsigned numbers and an address below the floor would otherwise
  // wrap round to a huge distance.
  if (floor && at > floor && at - floor < kStackReserve) {
    // The Python error must be set first: error_already_set picks up the pending error when it is
    // constructed and carries it through the C++ frames back to the Python caller.
    PyErr_SetString(PyExc_RecursionError, "maximum View build nesting depth exceeded");
    throw py::error_already_set();
  }
}

// Calls `build(view)` with the View's own Python object; the result is dropped, errors pass on.
void call_build(View& view, py::handle build) {
  // Checked before Python is entered, so a refused build has run none of its code. The element it
  // was meant to fill may already be open by now; the caller's scope or closing_on_error closes it
  // as the exception passes.
  check_stack();
  // The lambda returns nothing, so whatever object build gives back is released as soon as the
  // call ends. An exception raised in Python arrives here as a C++ exception and unwinds to the
  // opener of the element.
  detail::lend_to_python(view, &retired_view(), [&](py::handle wrapper) { build(wrapper); });
}

// The builder handed to the native menu operations: refers to the binding's own reference to
// the callable for the length of the binding call, owns nothing.
struct BorrowedBuilder {
  // Copying the builder copies just this pointer and takes no Python reference. A copy that
  // outlived the binding call could therefore point at a freed callable.
  PyObject* callable = nullptr;
  // Goes through call_build, so the callable forms get the same stack check and the same lent View
  // as the scoped forms.
  void operator()(View& view) const { call_build(view, py::handle(callable)); }
};

// Runs a native operation that calls a builder; if it throws, closes what it left open.
template <class Op>
WidgetRef closing_on_error(View& v, Op&& op) {
  // The depth counts the root too. With the root and a menu bar open it is 2; if the opener pushes
  // two more elements and build then raises at depth 4, close_to(2) leaves the root and the menu
  // bar open as before.
  std::size_t const depth = v.open_nodes().size();
  try {
    return op();
  } catch (...) {
    // Closing comes before the rethrow so that an outer build which catches the error in Python
    // goes on adding to its own element, not to the half-built menu. The bare throw passes on the
    // same exception, Python type and traceback included.
    v.close_to(depth);
    throw;
  }
}

// The scope's reference, taken before build runs; the scope closes when it goes.
WidgetRef fill_scope(View& v, View::Scope scope, py::handle build) {
  WidgetRef ref = scope.ref();
  // With None the element is opened and closed again with nothing in it. The argument is a plain
  // object, so a value that cannot be called is noticed only here, as a TypeError after the
  // element was opened; the scope still closes it.
  if (!build.is_none()) call_build(v, build);
  return ref;
}

// Replaces a tag that would not read back as one name with div, so the element and its children
// are still built. For example "my-tag" passes, while "1a" and "a b" each leave a diagnostic and
// become div. The result borrows either the caller's text or a literal, so it must not be kept
// longer than the argument.
std::string_view checked_tag(View& v, std::string_view tag) {
  if (tag.empty() || valid_tag_name(tag)) return tag;  // the native View reports an empty one
  note_diagnostic(v, "Invalid tag name: " + std::string(tag));
  return "div";
}

}  // namespace

// Gives the other binding sources the same guarded call, since call_build itself is local to this
// file.
void call_view_build(View& view, py::handle build) { call_build(view, build); }

// Container, panel and element come in two forms chosen by build: without one they use the native
// call that returns a plain reference, with one they open a scope and hand it to fill_scope. Card
// and foldout use a scope in both cases. The string_view arguments point into the Python strings
// and hold for the length of the call.
void bind_view_nesting_builders(ViewClass& view) {
  view.def(
          "container",
          [](View& v, std::string_view classes, std::string_view key, py::object const& build) {
            // The two forms pass different sites, so a keyless container without a build and one
            // with a build do not share a source location.
            if (build.is_none()) return v.container_ref(classes, key, builder_location(BuilderSite::Container));
            // The scope is moved straight into fill_scope, which owns it from then on; nothing
            // here may close it a second time.
            return fill_scope(v, v.container(classes, key, builder_location(BuilderSite::ContainerBuild)), build);
          },
          py::arg("classes") = "", py::arg("key") = "", py::arg("build") = py::none(),
          "Add a generic container. If build is supplied it is called immediately with the same View.")
      .def(
          "canvas",
          [](View& v, std::string_view paint_name, std::string_view classes, std::string_view key) {
            // The paint name is only passed on. This binding does not look up a handler for it.
            return v.canvas(paint_name, classes, key, builder_location(BuilderSite::Canvas));
          },
          py::arg("paint_name"), py::arg("classes") = "", py::arg("key") = "",
          "Add a custom-paint (canvas) surface. The handler registered under paint_name (App.set_custom_paint or a "
          "native core's attach) draws the element's content each frame; per-frame updates flow through "
          "App.request_custom_repaint without touching the DOM.")
      .def(
          "panel",
          [](View& v, std::string_view key, py::object const& build) {
            if (build.is_none()) return v.panel_ref(key, builder_location(BuilderSite::Panel));
            return fill_scope(v, v.panel(key, builder_location(BuilderSite::PanelBuild)), build);
          },
          py::arg("key") = "", py::arg("build") = py::none(),
          "Add a framework-default panel. If build is supplied it is called immediately with the same View.")
      .def(
          "element",
          [](View& v, std::string_view tag, std::string_view classes, std::string_view key, py::object const& build) {
            // Checked once ahead of the branch, so both forms use the same tag and a bad one
            // leaves a single diagnostic.
            std::string_view const checked = checked_tag(v, tag);
            if (build.is_none()) return v.element_ref(checked, classes, key, builder_location(BuilderSite::Element));
            return fill_scope(v, v.element(checked, classes, key, builder_location(BuilderSite::ElementBuild)), build);
          },
          py::arg("tag"), py::arg("classes") = "", py::arg("key") = "", py::arg("build") = py::none(),
          "Add an arbitrary element. If build is supplied it is called immediately with the same View.")
      .def(
          "card",
          [](View& v, std::string_view title, std::string_view classes, std::string_view key, py::object const& build) {
            // Without a build this gives a card that is already closed; its reference is still
            // returned, so content can be added later through the WidgetRef.
            return fill_scope(v, v.card(title, classes, key, builder_location(BuilderSite::Card)), build);
          },
          py::arg("title"), py::arg("classes") = "", py::arg("key") = "", py::arg("build") = py::none(),
          "Add a titled card; fill it via the build callback.")
      .def(
          "foldout",
          [](View& v, std::string_view title, bool expanded, std::string_view key, py::object const& build) {
            return fill_scope(v, v.foldout(title, expanded, key, builder_location(BuilderSite::Foldout)), build);
          },
          py::arg("title"), py::arg("expanded") = true, py::arg("key") = "", py::arg("build") = py::none(),
          "Add a collapsible section (header + body); fill the body via build. Clicking the header toggles "
          "collapse.")
      .def(
          "find_widget", [](View& v, std::string_view name) { return v.find_widget(name); }, py::arg("name"),
          "Return a stable WidgetRef by user key. Empty refs are safe.");
}

// Two ways of nesting meet here. Toolbar, menu_bar and menu_item_custom take an optional build and
// hold a scope; the building menu_button, menu and submenu require a callable and run inside
// closing_on_error. The two menu_button overloads are told apart by their second argument:
// pybind11 tries them in order of registration, a str fits the first, and a function fails that
// conversion and falls through to the second.
void bind_view_menu_builders(ViewClass& view) {
  view.def(
          "toolbar",
          [](View& v, std::string_view key, py::object const& build) {
            return fill_scope(v, v.toolbar(key, builder_location(BuilderSite::Toolbar)), build);
          },
          py::arg("key") = "", py::arg("build") = py::none(), "Add a toolbar row; fill it via the build callback.")
      .def(
          "toolbar_separator",
          [](View& v, std::string_view key) {
            return v.toolbar_separator(key, builder_location(BuilderSite::ToolbarSeparator));
          },
          py::arg("key") = "", "Add a separator inside a toolbar.")
      .def(
          "icon_button",
          [](View& v, std::string_view icon, std::string_view key) {
            return v.icon_button(icon, key, builder_location(BuilderSite::IconButton));
          },
          py::arg("icon"), py::arg("key") = "", "Add an icon-only ghost button (icon = Pellax icon name).")
      .def(
          "menu_bar",
          [](View& v, std::string_view key, py::object const& build) {
            return fill_scope(v, v.menu_bar(key, builder_location(BuilderSite::MenuBar)), build);
          },
          py::arg("key") = "", py::arg("build") = py::none(), "Add a menubar row; fill it with menu_button()s.")
      .def(
          "menu_button",
          [](View& v, std::string_view label, std::string_view menu_id, std::string_view key) {
            return v.menu_button(label, menu_id, key, builder_location(BuilderSite::MenuButton));
          },
          py::arg("label"), py::arg("menu_id"), py::arg("key") = "",
          "Add a menubar button that opens the menu with id menu_id.")
      .def(
          "menu_button",
          [](View& v, std::string_view label, py::function const& build, std::string_view key) {
            // The argument build keeps the callable alive until this lambda returns, which is what
            // makes the borrowed pointer valid for the whole native call.
            View::Builder const builder = BorrowedBuilder{build.ptr()};
            // Capturing by reference is sound because closing_on_error runs the operation at once
            // and does not store it.
            return closing_on_error(
                v, [&] { return v.menu_button(label, builder, key, builder_location(BuilderSite::MenuButtonBuild)); });
          },
          py::arg("label"), py::arg("build"), py::arg("key") = "",
          "Add a menubar button that OWNS its dropdown: build(view) populates the menu inline "
          "(menu_item/menu_separator/submenu).")
      .def(
          "menu",
          [](View& v, std::string_view menu_id, py::function const& build) {
            // A menu takes no key, only the id that a menu_button names as its target.
            View::Builder const builder = BorrowedBuilder{build.ptr()};
            return closing_on_error(v, [&] { return v.menu(menu_id, builder, builder_location(BuilderSite::Menu)); });
          },
          py::arg("menu_id"), py::arg("build"),
          "Add a popup menu (hidden until a menu_button targets its id); build(view) populates it.")
      .def(
          "menu_item",
          [](View& v, std::string_view label, std::string_view icon, std::string_view shortcut, std::string_view key) {
            return v.menu_item(label, icon, shortcut, key, builder_location(BuilderSite::MenuItem));
          },
          py::arg("label"), py::arg("icon") = "", py::arg("shortcut") = "", py::arg("key") = "",
          "Add a menu row (optional icon glyph + label + shortcut). Wire on_click for the action.")
      .def(
          "menu_item_custom",
          [](View& v, std::string_view key, py::object const& build) {
            return fill_scope(v, v.menu_item_custom(key, builder_location(BuilderSite::MenuItemCustom)), build);
          },
          py::arg("key") = "", py::arg("build") = py::none(),
          "Add a menu row whose content the caller composes via build; activation behaves like menu_item.")
      .def(
          "menu_separator",
          [](View& v, std::string_view key) {
            return v.menu_separator(key, builder_location(BuilderSite::MenuSeparator));
          },
          py::arg("key") = "", "Add a separator line between menu groups.")
      .def(
          "submenu",
          [](View& v, std::string_view label, py::function const& build, std::string_view icon, std::string_view key) {
            // In Python build is the second positional argument, ahead of icon, because it has no
            // default; in menu_item the second one is icon.
            View::Builder const builder = BorrowedBuilder{build.ptr()};
            return closing_on_error(
                v, [&] { return v.submenu(label, builder, icon, key, builder_location(BuilderSite::Submenu)); });
          },
          py::arg("label"), py::arg("build"), py::arg("icon") = "", py::arg("key") = "",
          "Add a submenu row revealing nested items (build) on hover.")
      .def(
          "menu_brand",
          [](View& v, std::string_view title, std::string_view icon, std::string_view key) {
            return v.menu_brand(title, icon, key, builder_location(BuilderSite::MenuBrand));
          },
          py::arg("title"), py::arg("icon") = "", py::arg("key") = "",
          "Add the app brand (icon + title) at the start of a menubar.")
      .def(
          "menu_spacer",
          [](View& v, std::string_view key) { return v.menu_spacer(key, builder_location(BuilderSite::MenuSpacer)); },
          py::arg("key") = "", "Add a flexible spacer pushing following menubar items right.")
      .def(
          "menu_meta",
          [](View& v, std::string_view text, std::string_view key) {
            return v.menu_meta(text, key, builder_location(BuilderSite::MenuMeta));
          },
          py::arg("text"), py::arg("key") = "", "Add right-aligned status/meta text in a menubar.");
}

// The returned reference stands for the body, so classes or attributes set through it later do not
// land on the titled tab.
void bind_view_dock_panel(ViewClass& view) {
  view.def(
      "dock_panel",
      [](View& v, std::string_view title, std::string_view tabpanel_id, std::string_view classes,
         std::string_view key, py::object const& build) {
        // The scope, and so the reference, is the panel's body, which build fills.
        return fill_scope(v, v.dock_panel(title, tabpanel_id, classes, key, builder_location(BuilderSite::DockPanel)),
                          build);
      },
      py::arg("title"), py::arg("tabpanel_id"), py::arg("classes") = "", py::arg("key") = "",
      py::arg("build") = py::none(), "Add a dockable panel (titled tab + body); fill the body via build.");
}

// Only tree and status_bar open a scope. Rows in a tree are not nested in one another: each
// tree_row is a leaf that states its level as a number.
void bind_view_small_controls(ViewClass& view) {
  view.def(
          "splitter",
          [](View& v, bool horizontal, std::string_view key) {
            return v.splitter(horizontal, key, builder_location(BuilderSite::Splitter));
          },
          py::arg("horizontal") = false, py::arg("key") = "", "Add a drag splitter between docked regions.")
      .def(
          "tree",
          [](View& v, std::string_view key, py::object const& build) {
            return fill_scope(v, v.tree(key, builder_location(BuilderSite::Tree)), build);
          },
          py::arg("key") = "", py::arg("build") = py::none(), "Add a tree container; fill it with tree_row()s.")
      .def(
          "tree_row",
          [](View& v, std::string_view label, bool selected, int32_t depth, std::string_view key) {
            // The depth must fit 32 bits: pybind11 refuses 2147483648 with a TypeError before this
            // code runs.
            return v.tree_row(label, selected, depth, key, builder_location(BuilderSite::TreeRow));
          },
          py::arg("label"), py::arg("selected") = false, py::arg("depth") = 0, py::arg("key") = "",
          "Add a selectable tree row at the given depth.")
      .def(
          "status_bar",
          [](View& v, std::string_view key, py::object const& build) {
            return fill_scope(v, v.status_bar(key, builder_location(BuilderSite::StatusBar)), build);
          },
          py::arg("key") = "", py::arg("build") = py::none(), "Add a status bar row; fill it via the build callback.")
      .def(
          "color_field",
          [](View& v, std::string_view label, std::string_view value, std::vector<std::string> const& swatches,
             std::string_view key) {
            // The default swatch list is converted once, at registration, but each call copies the
            // list into a new vector, so calls share no C++ state. This builder is separate from
            // colorfield and has a site of its own.
            return v.color_field(label, value, swatches, key, builder_location(BuilderSite::ColorField));
          },
          py::arg("label"), py::arg("value") = "", py::arg("swatches") = std::vector<std::string>(),
          py::arg("key") = "", "Add a color field that opens a swatch picker popup.");
}

}  // namespace quorvex::python
