"""The module entry, the registration order and the conventions every registered type keeps."""

import importlib
import importlib.util
import os
import subprocess
import sys
import types
import unittest

import _quorvex
import _quorvex_entry_probe as probe
from quorvex_testing import QuorvexTestCase

# The module's registration order: every name the finished module holds, in order.
REGISTRATION_ORDER = [
    "__doc__", "__version__", "version", "native_backend", "Painter", "embedded_font_data",
    "_pellax_available", "_pellax_apply", "tools_listen", "tools_active", "tools_port", "tools_shutdown",
    "Color", "Size", "Rect", "Point", "DomHandle", "MouseButton", "Key", "EventType", "Event",
    "DispatchResult", "HoverInfo", "Document", "Dock", "DockCorner", "DockPlacement", "DockLayout",
    "DockHandle", "DockLocation", "ViewTheme", "WidgetKind", "DocumentScript", "RemotePatchOp",
    "RemotePatch", "RemotePatchQueue", "Axis", "SelectMod", "DropPos", "IndexSelection",
    "VirtualListProvider", "VirtualTreeProvider", "VirtualListOptions", "WidgetRef", "View",
    "ComponentValidity", "Button", "Checkbox", "TextField", "Dropdown", "Slider", "ColorField",
    "DockPanel", "Foldout", "App",
]

# Members of the classes, in their registration order.
MEMBER_ORDER = {
    "Color": ["__init__", "r", "g", "b", "a", "__repr__"],
    "Size": ["__init__", "width", "height", "__repr__"],
    "Rect": ["__init__", "x", "y", "w", "h", "__repr__"],
    "Point": ["__init__", "x", "y", "__repr__"],
    "Painter": ["draw_image", "fill_rect", "stroke_rect", "stroke_line"],
    "Event": ["__init__", "type", "pos", "button", "wheel_dx", "wheel_dy", "key", "key_code", "text",
              "composition_cursor", "composition_clause_begin", "composition_clause_end", "shift", "ctrl", "alt",
              "super"],
    "HoverInfo": ["valid", "tag", "elem_id", "classes", "attrs", "bounds"],
    "DomHandle": ["__init__", "document_id", "node_slot", "generation", "__bool__"],
    "DispatchResult": ["redraw_requested", "invalidate_view", "event_consumed"],
    "Document": ["__init__", "set_html", "set_user_stylesheet", "reload_stylesheets", "layout", "content_size",
                 "set_attribute_by_id", "remove_attribute_by_id", "set_text_by_id", "take_dirty_rects",
                 "take_paint_dirty", "has_active_animations", "attach_script", "detach_script", "clear_scripts",
                 "dispatch", "hovered_info", "hovered_info_chain", "weak_handle_for_id", "weak_handle_valid",
                 "hovered_cursor", "text_input_active", "caret_rect", "set_caret_blink_interval",
                 "caret_blink_interval", "tick_caret_blink", "text_editing_active", "dock_layout", "dock_overrides",
                 "take_dock_structure_changed", "reset_dock_state"],
    "DockPlacement": ["__init__", "present", "floating", "parent", "side", "size", "x", "y", "w", "h"],
    "DockLayout": ["__init__", "present"],
    "DockHandle": ["id", "__bool__", "toolbar"],
    "DockLocation": ["__init__", "docked", "tab", "floating", "tearoff", "in_", "sized", "tearout_size"],
    "IndexSelection": ["__init__", "apply", "clear", "contains", "size", "anchor", "on_change"],
    "VirtualListProvider": ["__init__", "on_item_count", "on_item_size", "on_item_text", "on_build_item",
                            "on_is_selected", "on_activate", "default_item_size", "checkboxes", "on_is_checked",
                            "on_set_checked"],
    "VirtualTreeProvider": ["__init__", "on_item_count", "on_item_text", "on_depth", "on_is_expandable",
                            "on_is_expanded", "on_toggle", "on_is_selected", "on_activate", "default_item_size",
                            "checkboxes", "on_is_checked", "on_set_checked"],
    "VirtualListOptions": ["__init__", "item_count", "first_item", "visible_items", "overscan", "item_size",
                           "item_sizes"],
    "App": ["__init__", "load_html", "load_view", "set_view", "rebuild_view", "load_html_file", "set_stylesheet",
            "invalidate", "set_perf_overlay_enabled", "perf_overlay_enabled", "dispatch", "quit", "window_size",
            "framebuffer_size", "dpi_scale", "frame_telemetry", "on_event_capture", "on_event", "on_frame",
            "capture_pointer", "release_pointer", "pointer_captured", "request_custom_repaint", "set_custom_paint",
            "create_image_rgba", "update_image", "destroy_image", "document", "run", "launch"],
    "RemotePatch": ["op", "id", "parent_id", "tag", "name", "value", "index", "secret"],
    "RemotePatchQueue": ["__init__", "clear", "empty", "size", "patches", "to_json"],
    "WidgetRef": ["__bool__", "valid", "id", "name", "attr_value", "text_value", "has_attr", "named", "clear",
                  "text", "attr", "remove_attr", "selector", "cls", "on_click", "on_change", "append", "replace",
                  "find_widget"],
    "View": [
        "__init__", "clear", "selector", "begin", "end", "set_theme", "diagnostics", "clear_diagnostics",
        "heading", "paragraph", "text", "set_framework_version", "framework_version", "html", "button",
        "checkbox", "toggle", "combo", "colorfield", "input", "password", "textarea", "dropdown", "button_group",
        "virtual_list", "virtual_tree", "virtual_string_list", "slider", "knob", "container", "canvas", "panel",
        "element", "card", "foldout", "find_widget", "toolbar", "toolbar_separator", "icon_button", "menu_bar",
        "menu_button", "menu", "menu_item", "menu_item_custom", "menu_separator", "submenu", "menu_brand",
        "menu_spacer", "menu_meta", "dock_panel", "document_view", "document", "dockpanel",
        "set_dock_layout_provider", "set_dock_placement_provider", "set_dock_size_provider",
        "set_dock_active_tab_provider", "splitter", "tree", "tree_row", "status_bar", "color_field",
        "to_html_fragment", "to_html_document", "button_at", "checkbox_at", "text_field_at", "dropdown_at",
        "slider_at", "color_field_at", "dock_panel_at", "foldout_at"],
}
# The typed component handles: the shared members, then each class's own.
COMPONENT_MEMBERS = ["__init__", "__bool__", "valid", "validity", "attached", "id", "kind", "visible", "attr",
                     "set_attr", "text"]
MEMBER_ORDER.update({
    "Button": COMPONENT_MEMBERS + ["label", "enabled", "on_click"],
    "Checkbox": COMPONENT_MEMBERS + ["checked", "on_change"],
    "TextField": COMPONENT_MEMBERS + ["value", "on_change"],
    "Dropdown": COMPONENT_MEMBERS + ["selected", "on_change"],
    "Slider": COMPONENT_MEMBERS + ["value", "on_change"],
    "ColorField": COMPONENT_MEMBERS + ["color", "on_change"],
    "DockPanel": COMPONENT_MEMBERS + ["active_tab"],
    "Foldout": COMPONENT_MEMBERS + ["open"],
})

# The docstrings the types are created with; every other type has none of its own.
TYPE_DOCS = {
    "Painter": "The live painter, passed to App.set_custom_paint handlers. Rects are (x, y, w, h) tuples; colors "
               "are (r, g, b, a) tuples, 0-255. Valid only for the duration of the paint callback.",
    "Point": "Integer point in Quorvex CSS/layout coordinates.",
    "DomHandle": "Opaque weak handle to a native DOM node. It never owns the node; check "
                 "Document.weak_handle_valid(handle) before relying on it.",
    "MouseButton": "Mouse button carried by MouseDown/MouseUp events.",
    "Key": "Portable non-text key code. Printable text arrives as TextInput.",
    "EventType": "Event kind accepted by App.dispatch and Document.dispatch.",
    "Event": "Value object used to drive Quorvex from tests, custom hosts, or Python-native event loops.",
    "DispatchResult": "Value returned from event dispatch. It is a snapshot, not a live reference into the document.",
    "HoverInfo": "Snapshot describing one hovered element in the DOM chain.",
}

# The enums' members and values, in their order.
KEY_MEMBERS = (["Unknown", "Escape", "Tab", "Enter", "Backspace", "Delete", "ArrowLeft", "ArrowRight", "ArrowUp",
                "ArrowDown", "Home", "End"] + [chr(c) for c in range(ord("A"), ord("Z") + 1)]
               + [f"Digit{d}" for d in range(10)] + ["Space", "Minus", "Equal", "BracketLeft", "BracketRight"])
ENUM_MEMBERS = {
    "MouseButton": ["Left", "Right", "Middle"],
    "Key": KEY_MEMBERS,
    "EventType": ["None", "MouseMove", "MouseDown", "MouseUp", "MouseWheel", "KeyDown", "KeyUp", "TextInput",
                  "Resize", "FocusLost", "FocusGained", "Composition"],
    "Dock": ["Left", "Right", "Top", "Bottom", "Tab"],
    "DockCorner": ["TopLeft", "TopRight", "BottomLeft", "BottomRight"],
    "ViewTheme": ["Plain", "Bootstrap", "Pellax"],
    "WidgetKind": ["Root", "Container", "Text", "RawHtml", "Heading", "Panel", "Button", "Checkbox", "Slider",
                   "Knob", "TextInput", "TextArea", "Dropdown", "ButtonGroup", "VirtualList", "Card"],
    "DocumentScript": ["UiControls"],
    "RemotePatchOp": ["CreateElement", "CreateText", "Remove", "SetText", "SetAttribute", "RemoveAttribute"],
    "Axis": ["Vertical", "Horizontal"],
    "SelectMod": ["Replace", "Toggle", "Range"],
    "DropPos": ["Before", "Into", "After"],
    "ComponentValidity": ["Valid", "WrongType", "NotPresent"],
}
FUNCTIONS = ["version", "native_backend", "embedded_font_data", "_pellax_available", "_pellax_apply",
             "tools_listen", "tools_active", "tools_port", "tools_shutdown"]

# What every module has before its body runs.
MODULE_ATTRIBUTES = {"__name__", "__doc__", "__package__", "__loader__", "__spec__", "__file__"}

VERSION_MESSAGE = ("Python version mismatch: module was compiled for Python 3.13, but the interpreter "
                   "version is incompatible: {}.")


def registered_names():
    return [name for name in vars(_quorvex) if name not in MODULE_ATTRIBUTES]


class ModuleAttributesTest(QuorvexTestCase):
    def test_doc_and_version(self):
        self.assertEqual(_quorvex.__doc__, "Quorvex Python bindings")
        self.assertEqual(_quorvex.__version__, "0.4.2")
        self.assertEqual(_quorvex.version(), _quorvex.__version__)


class RegistrationOrderTest(QuorvexTestCase):
    def test_the_module_holds_exactly_the_table_in_order(self):
        self.assertEqual(registered_names(), [name for name in REGISTRATION_ORDER if name != "__doc__"])
        values = [getattr(_quorvex, name) for name in registered_names()]
        types_ = [v for v in values if isinstance(v, type)]
        enums = [t.__name__ for t in types_ if "__members__" in vars(t)]
        self.assertEqual(enums, list(ENUM_MEMBERS))
        self.assertEqual(len(types_) - len(enums), 31)
        self.assertEqual([v.__name__ for v in values if callable(v) and not isinstance(v, type)], FUNCTIONS)

    def test_members_follow_the_registration_order(self):
        self.assertEqual(set(MEMBER_ORDER) | set(ENUM_MEMBERS),
                         {n for n in registered_names() if isinstance(getattr(_quorvex, n), type)})
        for name, order in MEMBER_ORDER.items():
            cls = getattr(_quorvex, name)
            with self.subTest(cls=name):
                # Dunder names the table does not list are the type's own slots (a class without a
                # constructor still has the default __init__ that refuses to make one).
                own = [m for m in vars(cls) if not (m.startswith("__") and m not in order)]
                self.assertEqual(own, order + ["_pybind11_conduit_v1_"])

    def test_enum_members_and_values(self):
        for name, members in ENUM_MEMBERS.items():
            enum = getattr(_quorvex, name)
            with self.subTest(enum=name):
                self.assertEqual([(n, m.value) for n, m in enum.__members__.items()],
                                 [(n, i) for i, n in enumerate(members)])

    def test_type_docstrings(self):
        for name in registered_names():
            value = getattr(_quorvex, name)
            if not isinstance(value, type):
                continue
            with self.subTest(type=name):
                doc = TYPE_DOCS.get(name)
                if name in ENUM_MEMBERS:
                    # The library's form: the docstring (if any), then the members list.
                    listed = "Members:" + "".join(f"\n\n  {m}" for m in ENUM_MEMBERS[name])
                    self.assertEqual(value.__doc__, listed if doc is None else doc + "\n\n" + listed)
                    self.assertEqual(next(iter(value.__members__.values())).__doc__, value.__doc__)
                else:
                    self.assertEqual(value.__doc__, doc)

    def test_enum_members_stay_off_the_module(self):
        self.assertFalse(hasattr(_quorvex, "Left"))
        for name in registered_names():
            value = getattr(_quorvex, name)
            members = getattr(value, "__members__", None) if isinstance(value, type) else None
            for member in members or {}:
                # A class may share a member's name (WidgetKind.Button and the class Button).
                self.assertNotIsInstance(vars(_quorvex).get(member), value, f"{name}.{member} leaked into the module")

    def test_every_type_has_the_conduit(self):
        bound_types = [getattr(_quorvex, n) for n in registered_names() if isinstance(getattr(_quorvex, n), type)]
        self.assertTrue(bound_types)
        for cls in bound_types:
            self.assertTrue(callable(getattr(cls, "_pybind11_conduit_v1_", None)), cls.__name__)

    def test_types_belong_to_the_module(self):
        for name in registered_names():
            value = getattr(_quorvex, name)
            if isinstance(value, type):
                self.assertEqual(value.__module__, "_quorvex")
                self.assertEqual(value.__name__, name)

    def test_instances_take_no_new_attributes(self):
        for cls in (_quorvex.Color, _quorvex.Size, _quorvex.Rect, _quorvex.Point, _quorvex.View,
                    _quorvex.RemotePatchQueue, _quorvex.Document, _quorvex.DomHandle, _quorvex.IndexSelection,
                    _quorvex.VirtualListOptions, _quorvex.Event, _quorvex.VirtualListProvider,
                    _quorvex.VirtualTreeProvider):
            with self.subTest(cls=cls.__name__):
                with self.assertRaises(AttributeError):
                    cls().extra = 1
                self.assertFalse(hasattr(cls(), "__dict__"))


class DebugAllocatorTest(QuorvexTestCase):
    def test_a_debug_allocator_imports_and_exits_cleanly(self):
        # Docstrings given to the binding library at type creation are freed by the interpreter
        # with another allocator than the one that made them; the debug allocator aborts on that.
        env = dict(os.environ, PYTHONMALLOC="debug")
        code = "import _quorvex; assert _quorvex.Key.__doc__.startswith('Portable'); print('ok')"
        done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=120)
        self.assertEqual((done.returncode, done.stdout.strip()), (0, "ok"), done.stderr[-2000:])


class ConduitTest(QuorvexTestCase):
    def conduit(self, obj, abi=probe.platform_abi_id, kind=b"raw_pointer_ephemeral"):
        return obj._pybind11_conduit_v1_(abi, probe.color_type_capsule(), kind)

    def test_hands_out_the_native_object(self):
        color = _quorvex.Color(1, 2, 3, 4)
        self.assertEqual(probe.read_color(self.conduit(color)), (1, 2, 3, 4))
        color.g = 200  # the capsule points at the object itself, not at a copy
        self.assertEqual(probe.read_color(self.conduit(color))[1], 200)

    def test_declines_other_types_and_abis(self):
        self.assertIsNone(self.conduit(_quorvex.Size(1, 2)))
        self.assertIsNone(self.conduit(_quorvex.Color(), abi=b"_other_abi"))

    def test_refuses_unknown_pointer_kinds(self):
        with self.assertRaisesRegex(RuntimeError, 'Invalid pointer_kind: "shared"'):
            self.conduit(_quorvex.Color(), kind=b"shared")


class ReimportTest(QuorvexTestCase):
    def test_second_import_gives_the_same_module(self):
        first = sys.modules.pop("_quorvex")
        try:
            second = importlib.import_module("_quorvex")
        finally:
            sys.modules["_quorvex"] = first
        self.assertIs(second, first)

    def test_second_loader_gives_the_same_module_without_a_second_body(self):
        before = registered_names()
        spec = importlib.util.spec_from_file_location("_quorvex", _quorvex.__file__)
        with self.capture_fd2() as stderr:
            again = importlib.util.module_from_spec(spec)
            spec.loader.exec_module(again)
        self.assertIs(again, _quorvex)
        self.assertEqual(registered_names(), before)
        self.assertEqual(stderr.text, "")

    def test_another_spec_name_runs_the_body_and_meets_registered_types(self):
        spec = importlib.util.spec_from_file_location("elsewhere._quorvex", _quorvex.__file__)
        with self.assertRaisesRegex(ImportError, 'type "Painter" is already registered'):
            spec.loader.exec_module(importlib.util.module_from_spec(spec))

    def test_sub_interpreters_are_refused(self):
        import _interpreters
        interp = _interpreters.create()
        try:
            failure = _interpreters.exec(interp, "import _quorvex")
        finally:
            _interpreters.destroy(interp)
        self.assertIsNotNone(failure)
        self.assertEqual(failure.type.__name__, "ImportError")
        self.assertIn("subinterpreters", failure.msg)


class VersionCheckTest(QuorvexTestCase):
    def test_version_table(self):
        cases = [
            ("3.13.0rc2 (main, Oct  1 2024, 00:00:00) [GCC 12.2.0]", None),
            ("3.13.5 (main)", None),
            ("3.13", None),
            ("3.12.8 (main)", VERSION_MESSAGE.format("3.12.8 (main)")),
            ("3.14.0", VERSION_MESSAGE.format("3.14.0")),
            ("3.130", VERSION_MESSAGE.format("3.130")),
            ("3.1", VERSION_MESSAGE.format("3.1")),
            ("", VERSION_MESSAGE.format("")),
        ]
        for version, expected in cases:
            with self.subTest(version=version):
                self.assertEqual(probe.version_mismatch(version), expected)

    def test_this_interpreter_passes(self):
        self.assertIsNone(probe.version_mismatch(sys.version))


def fresh_module(name):
    module = types.ModuleType(name)
    module.__spec__ = types.SimpleNamespace(name=name)
    return module


class EntryFailureTest(QuorvexTestCase):
    def test_python_error_becomes_initialization_failed(self):
        runs = probe.body_runs()
        with self.assertRaises(ImportError) as caught:
            probe.exec_body(fresh_module("probe.python_failure"), "python")
        self.assertEqual(str(caught.exception), "initialization failed")
        self.assertIsInstance(caught.exception.__cause__, ValueError)
        self.assertEqual(str(caught.exception.__cause__), "probe registration failed")
        # No cache entry: the next attempt runs the body again and meets the class it registered.
        with self.assertRaisesRegex(ImportError, 'type "ProbeRecord" is already registered'):
            probe.exec_body(fresh_module("probe.python_failure"), "python")
        self.assertEqual(probe.body_runs(), runs + 2)

    def test_native_exception_becomes_its_message(self):
        with self.assertRaises(ImportError) as caught:
            probe.exec_body(fresh_module("probe.native_failure"), "native")
        self.assertEqual(str(caught.exception), "probe native failure")
        self.assertIsNone(caught.exception.__cause__)

    def test_body_runs_once_per_spec_name(self):
        runs = probe.body_runs()
        first = fresh_module("probe.once")
        probe.exec_body(first, "none")
        probe.exec_body(first, "none")
        second = fresh_module("probe.once")
        probe.exec_body(second, "none")
        self.assertEqual(probe.body_runs(), runs + 1)
        self.assertEqual(first.marker, runs + 1)
        self.assertFalse(hasattr(second, "marker"))

    def test_missing_spec_is_an_initialization_failure(self):
        with self.assertRaises(ImportError) as caught:
            probe.exec_body(types.ModuleType("probe.nospec"), "none")
        self.assertEqual(str(caught.exception), "initialization failed")
        self.assertIsInstance(caught.exception.__cause__, AttributeError)


if __name__ == "__main__":
    unittest.main()
