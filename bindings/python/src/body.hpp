// The module body of `_quorvex` and the registration routines it calls, one per section of the
// module's fixed registration order. Each routine lives in the source file of its section and
// registers its names in their order; the body calls the routines in the module's order.
//
// Conventions every routine keeps: classes use the binding library's default unique holder and no
// per-instance dict; every class and enum gets the conduit method (conduit.hpp) right after its
// members; enum members stay on their enum (never exported into the module); defaults that are
// instances of bound types need their type registered earlier in the order.
#pragma once

#include <pybind11/pybind11.h>

#include "quorvex/document.hpp"

namespace quorvex::python {

// The whole body, run once per interpreter by the module's execution step. Registers in a fixed
// order regardless of environment or build, and catches nothing.
void pybind11_init__quorvex(pybind11::module_& m);

// `version`, `native_backend` (functions.cpp).
void bind_version_functions(pybind11::module_& m);
// `Painter` (painter.cpp).
void bind_painter(pybind11::module_& m);
// `embedded_font_data`, `_pellax_available`, `_pellax_apply`, `tools_listen`, `tools_active`,
// `tools_port`, `tools_shutdown` (functions.cpp).
void bind_module_functions(pybind11::module_& m);
// `Color`, `Size`, `Rect`, `Point` (values.cpp).
void bind_value_types(pybind11::module_& m);
// `DomHandle` (document.cpp).
void bind_dom_handle(pybind11::module_& m);
// `MouseButton`, `Key`, `EventType`, `Event` (input.cpp).
void bind_input_types(pybind11::module_& m);
// `DispatchResult` (document.cpp).
void bind_dispatch_result(pybind11::module_& m);
// `HoverInfo` (input.cpp).
void bind_hover_info(pybind11::module_& m);
// `Document` (document.cpp).
void bind_document(pybind11::module_& m);
// `Dock`, `DockCorner`, `DockPlacement`, `DockLayout`, `DockHandle`, `DockLocation` (docking.cpp).
void bind_dock_records(pybind11::module_& m);
// The dock-state members of `Document` (docking.cpp), called by bind_document in its order.
void bind_document_dock_state(pybind11::class_<Document>& doc);
// `ViewTheme`, `WidgetKind` (view_enums.cpp).
void bind_view_enums(pybind11::module_& m);
// `DocumentScript` (document.cpp).
void bind_document_script(pybind11::module_& m);
// `RemotePatchOp`, `RemotePatch`, `RemotePatchQueue` (remote_patch.cpp).
void bind_remote_patches(pybind11::module_& m);
// `Axis`, `SelectMod`, `DropPos`, `IndexSelection` (selection.cpp).
void bind_selection(pybind11::module_& m);
// `VirtualListProvider`, `VirtualTreeProvider` (providers.cpp).
void bind_providers(pybind11::module_& m);
// `VirtualListOptions` (selection.cpp).
void bind_virtual_list_options(pybind11::module_& m);
// `WidgetRef` (widget_ref.cpp).
void bind_widget_ref(pybind11::module_& m);
// `View` (view.cpp, with its member groups of view_binding.hpp).
void bind_view(pybind11::module_& m);
// `ComponentValidity`, `Button`, `Checkbox`, `TextField`, `Dropdown`, `Slider`, `ColorField`,
// `DockPanel`, `Foldout` (components.cpp).
void bind_components(pybind11::module_& m);
// `App` (app.cpp).
void bind_app(pybind11::module_& m);

}  // namespace quorvex::python
