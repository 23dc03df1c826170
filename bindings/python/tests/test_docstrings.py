"""Docstrings of the module: each documented member starts with its documented words (a member may
add sentences after them), parameters documented without a name take no keyword, and every member
a docstring names as app.document().X, Document.X, App.X or View.X exists."""

import re
import unittest

import _quorvex
from _quorvex import (App, DockHandle, DockLocation, Document, IndexSelection, Painter, View,
                      VirtualListProvider, VirtualTreeProvider, WidgetRef)

# (class or module, member) -> the words its docstring starts with.
DOCSTRINGS = {
    (_quorvex, "embedded_font_data"):
        "Raw bytes of the embedded UI font \u2014 for a native core that rasterizes its own glyphs.",
    (_quorvex, "tools_listen"):
        "Start the quorvextools protocol server (idempotent). port=0 binds an ephemeral port; discovery/auth via "
        "the temp-dir session file.",
    (Painter, "draw_image"): "Draw an image previously created with App.create_image_rgba.",
    (App, "load_view"):
        "Copy a View into the native App. The App copies callbacks and does not borrow the Python View object.",
    (App, "set_view"):
        "Install a view builder callable(View)->None and build once. The App owns a persistent View; each rebuild "
        "re-runs the builder into it and reconciles only the diff into the live document \u2014 the fast path for "
        "apps that rebuild per state change. Follow a state change with invalidate() (the frame loop coalesces and "
        "reconciles) or rebuild_view() (synchronous, e.g. headless).",
    (App, "rebuild_view"):
        "Re-run the installed set_view() builder and reconcile the result into the live document, synchronously. "
        "No-op until set_view() has been called. Use invalidate() instead when running under the frame loop so "
        "rebuilds coalesce to one per frame.",
    (App, "set_stylesheet"):
        "Install the user stylesheet. base_url (optional) is the sheet's own location so its relative url()s "
        "resolve like a <link>ed sheet's.",
    (App, "set_perf_overlay_enabled"):
        "Enable or disable the native performance overlay. The overlay is drawn outside the document and can be "
        "moved by clicking it.",
    (App, "perf_overlay_enabled"): "Return whether the native performance overlay is enabled.",
    (App, "dispatch"): "Dispatch an Event through the loaded document. Useful for headless tests and custom Python hosts.",
    (App, "window_size"): "Return the current window size in logical CSS points.",
    (App, "framebuffer_size"): "Return the current drawable framebuffer size in physical pixels.",
    (App, "dpi_scale"): "Return the render DPI scale: framebuffer pixels per CSS point.",
    (App, "frame_telemetry"):
        "The most recent presented frame's telemetry record as a dict (same shape as a telemetry.frame JSONL "
        "record). Zeroed until the first frame presents, or when compiled with QUORVEX_PERF=0.",
    (App, "on_event_capture"):
        "Register a capture handler before focused-widget dispatch. Return True to consume the event, for example "
        "to override local text undo with an app-global undo command.",
    (App, "on_event"):
        "Register a low-level native event handler. The callback receives (event, hover_chain) \u2014 the hover "
        "chain is hit-tested deepest-first \u2014 after document/widget dispatch. Events consumed by a focused "
        "editor do not reach this phase. The hook native widget kits (and canvas tools) build pointer-drag "
        "behaviors on.",
    (App, "on_frame"): "Register a per-frame tick callback (dt seconds) \u2014 the requestAnimationFrame analog.",
    (App, "capture_pointer"):
        "Route MouseMove events to on_event handlers before DOM hover hit-testing (browser-style pointer capture "
        "for drags).",
    (App, "request_custom_repaint"):
        "Repaint every data-qvx-paint=name element on the next frame \u2014 no restyle, no layout, no reconcile.",
    (App, "set_custom_paint"):
        "Register a handler for every data-qvx-paint=name element: fn(painter, rect) draws its content each "
        "frame. Pass None to unregister.",
    (App, "create_image_rgba"):
        "Create a renderer-owned dynamic RGBA8 image; returns its painter id (0 on failure). The App keeps the "
        "handle alive until destroy_image.",
    (App, "update_image"): "Replace an image's pixels. The byte count must match width * height * 4 from creation.",
    (App, "destroy_image"): "Release an image created with create_image_rgba.",
    (App, "run"):
        "Run the native app loop on the Python main thread. This binding intentionally keeps the GIL while native "
        "callbacks are still synchronous Python calls; a future queued callback bridge can release it safely.",
    (App, "launch"):
        "Launch the app. native=True opens the local Quorvex window; remote browser transport is planned but not "
        "implemented yet.",
    (Document, "set_user_stylesheet"):
        "Install the user stylesheet. base_url (optional) is the sheet's own location so its relative url()s "
        "resolve like a <link>ed sheet's.",
    (Document, "dispatch"): "Dispatch an event directly to this document and return a DispatchResult snapshot.",
    (Document, "hovered_info"): "Return a HoverInfo snapshot for the deepest hovered element.",
    (Document, "hovered_info_chain"): "Return HoverInfo snapshots from deepest hovered element toward the root.",
    (Document, "weak_handle_for_id"):
        "Return an opaque weak handle for an element id. Invalid handles are empty and safe to pass back to "
        "weak_handle_valid().",
    (Document, "weak_handle_valid"): "Return whether a DomHandle still resolves inside this document.",
    (Document, "hovered_cursor"):
        "Cursor the OS should display under the hovered element (0=default 1=pointer 2=text 3=crosshair 4=move "
        "5=not-allowed 6=ew-resize 7=ns-resize 8=nwse-resize).",
    (Document, "text_input_active"):
        "True while an editable text control is focused; the host should enable platform text input / IME while "
        "this holds (see docs/IME_ARCHITECTURE.md).",
    (Document, "caret_rect"):
        "Caret rectangle of the focused text control in document CSS points, for IME candidate-window placement "
        "(w<=0 when no text control is focused).",
    (Document, "set_caret_blink_interval"):
        "Set the caret visibility half-cycle in milliseconds; zero keeps the caret continuously visible.",
    (Document, "tick_caret_blink"):
        "Advance caret timing for a custom/headless Document driver. App hosts do this automatically.",
    (Document, "text_editing_active"):
        "True while a text control has keyboard focus \u2014 app-level keyboard shortcuts should stand down.",
    (Document, "dock_layout"):
        "Snapshot of the CURRENT dock arrangement, read live from the DOM. Opaque: pass it back via "
        "View.set_dock_layout_provider so rebuilds replay the user's arrangement (tearoffs, splits) instead of "
        "the declared seed.",
    (Document, "dock_overrides"):
        "Runtime placement overrides recorded by dock gestures, as a list of (panel_id, DockPlacement) pairs. Feed "
        "them back via View.set_dock_placement_provider.",
    (Document, "take_dock_structure_changed"):
        "True once (consumes the flag) after a dock gesture restructured the DOM. Apps driving their own rebuild "
        "loop should rebuild the whole view when this fires.",
    (Document, "reset_dock_state"):
        "Forget all runtime dock overrides and remembered active tabs (Reset Workspace). Rebuild once WITHOUT "
        "wiring the dock providers so the declared seed layout wins.",
    (View, "set_framework_version"):
        "Pin the CSS framework version this view targets (e.g. \"0.6.2\" for Pellax). Empty = personality default.",
    (View, "heading"): "Add a heading and return a stable WidgetRef tied to this View.",
    (View, "paragraph"): "Add a paragraph and return a stable WidgetRef tied to this View.",
    (View, "text"): "Add a bare text node and return a WidgetRef tied to this View.",
    (View, "html"):
        "Append trusted raw HTML to the current View. The markup is parsed when the View is loaded into the App "
        "document.",
    (View, "button"): "Add a button. The returned WidgetRef weakly invalidates when the View is destroyed.",
    (View, "checkbox"): "Add a checkbox and return a WidgetRef tied to this View.",
    (View, "toggle"): "Add an on/off switch (checkbox semantics, slide presentation).",
    (View, "combo"):
        "Add a bare drag-scrub numeric combo (no field/label wrapper). linear=True scrubs at a constant step/pixel "
        "(for rotation degrees etc.); the default accelerates with the value's magnitude.",
    (View, "colorfield"):
        "Add the Pellax color field (chip + editable hex + picker popover). Degrades to a native color input "
        "off-Pellax.",
    (View, "input"): "Add a text-like input and return a WidgetRef tied to this View.",
    (View, "password"): "Add a password input and return a WidgetRef tied to this View.",
    (View, "textarea"): "Add a textarea and return a WidgetRef tied to this View.",
    (View, "dropdown"): "Add a dropdown/select and return a WidgetRef tied to this View.",
    (View, "button_group"): "Add a mutually-exclusive button group and return a WidgetRef.",
    (View, "slider"): "Add a slider and return a WidgetRef tied to this View.",
    (View, "knob"): "Add a rotary knob and return a WidgetRef tied to this View.",
    (View, "canvas"):
        "Add a custom-paint (canvas) surface. The handler registered under paint_name (App.set_custom_paint or a "
        "native core's attach) draws the element's content each frame; per-frame updates flow through "
        "App.request_custom_repaint without touching the DOM.",
    (View, "find_widget"): "Return a stable WidgetRef by user key. Empty refs are safe.",
    (View, "container"):
        "Add a generic container. If build is supplied it is called immediately with the same View.",
    (View, "panel"):
        "Add a framework-default panel. If build is supplied it is called immediately with the same View.",
    (View, "element"):
        "Add an arbitrary element. If build is supplied it is called immediately with the same View.",
    (View, "card"): "Add a titled card; fill it via the build callback.",
    (View, "foldout"):
        "Add a collapsible section (header + body); fill the body via build. Clicking the header toggles collapse.",
    (View, "toolbar"): "Add a toolbar row; fill it via the build callback.",
    (View, "menu_bar"): "Add a menubar row; fill it with menu_button()s.",
    (View, "menu_item_custom"):
        "Add a menu row whose content the caller composes via build; activation behaves like menu_item.",
    (View, "tree"): "Add a tree container; fill it with tree_row()s.",
    (View, "status_bar"): "Add a status bar row; fill it via the build callback.",
    (View, "dock_panel"): "Add a dockable panel (titled tab + body); fill the body via build.",
    (View, "menu"): "Add a popup menu (hidden until a menu_button targets its id); build(view) populates it.",
    (View, "submenu"): "Add a submenu row revealing nested items (build) on hover.",
    (View, "toolbar_separator"): "Add a separator inside a toolbar.",
    (View, "icon_button"): "Add an icon-only ghost button (icon = Pellax icon name).",
    (View, "menu_item"): "Add a menu row (optional icon glyph + label + shortcut). Wire on_click for the action.",
    (View, "menu_separator"): "Add a separator line between menu groups.",
    (View, "menu_brand"): "Add the app brand (icon + title) at the start of a menubar.",
    (View, "menu_spacer"): "Add a flexible spacer pushing following menubar items right.",
    (View, "menu_meta"): "Add right-aligned status/meta text in a menubar.",
    (View, "splitter"): "Add a drag splitter between docked regions.",
    (View, "tree_row"): "Add a selectable tree row at the given depth.",
    (View, "color_field"): "Add a color field that opens a swatch picker popup.",
    (View, "virtual_list"):
        "Add a recycling virtual list bridged to a VirtualListProvider. Only the rows under the viewport (plus "
        "overscan) are built; the list follows the scrollbar/wheel/keyboard automatically.",
    (View, "virtual_tree"):
        "Add a recycling virtual tree over a VirtualTreeProvider's flattened, currently-expanded nodes.",
    (View, "virtual_string_list"):
        "Display an array of strings as a virtual list. Pass a selection IndexSelection for click selection, or "
        "checked for checkboxes.",
    (View, "document_view"):
        "The docking workspace: declare the document and dockpanels inside build; the layout resolves from the "
        "declared seed, or replays the live arrangement when a dock-layout provider is wired.",
    (View, "document"): "Declare the center document of a document_view.",
    (View, "dockpanel"):
        "Declare a dockable panel at a DockLocation; returns a DockHandle usable as another panel's parent.",
    (View, "set_dock_layout_provider"):
        "Wire () -> DockLayout (usually app.document().dock_layout) so rebuilds replay the live arrangement.",
    (View, "set_dock_placement_provider"):
        "Wire (panel_id) -> DockPlacement runtime overrides (tearoffs / drag-to-dock) that win over the declared "
        "DockLocation.",
    (View, "set_dock_size_provider"):
        "Wire (panel_id) -> saved px size (0 = none); a saved size wins over the declared seed.",
    (View, "set_dock_active_tab_provider"): "Wire (pane_id) -> active tab panel id (empty = primary).",
    (WidgetRef, "attr_value"): "Read an attribute value (empty/fallback if the node is gone).",
    (WidgetRef, "text_value"): "Read the node's text (empty if the node is gone).",
    (WidgetRef, "find_widget"): "Find a descendant widget by key. Empty refs are safe.",
    (DockHandle, "toolbar"): "Declare this pane's tab toolbar; build fills the strip.",
    (DockLocation, "docked"): "Docked on a side of the document (or of .in_(panel)).",
    (DockLocation, "tab"): "A tab sharing another panel's pane (chain .in_(panel)).",
    (DockLocation, "floating"):
        "Floating, anchored to a corner; pos counts inward from that corner, size is (w, h) px.",
    (DockLocation, "in_"): "Place relative to another declared panel (chainable).",
}

# View.menu_button: one docstring per overload, in registration order.
MENU_BUTTON_OVERLOADS = [
    "Add a menubar button that opens the menu with id menu_id.",
    "Add a menubar button that OWNS its dropdown: build(view) populates the menu inline "
    "(menu_item/menu_separator/submenu).",
]

# Members whose parameters have no name: they are passed by position only.
POSITIONAL_ONLY = [
    (App, "load_html"), (App, "load_html_file"), (View, "selector"), (View, "set_theme"),
    (WidgetRef, "named"), (WidgetRef, "text"), (WidgetRef, "attr"), (WidgetRef, "remove_attr"),
    (WidgetRef, "selector"), (WidgetRef, "cls"), (WidgetRef, "on_click"), (WidgetRef, "on_change"),
    (WidgetRef, "append"), (WidgetRef, "replace"), (IndexSelection, "contains"), (IndexSelection, "on_change"),
] + [(cls, name) for cls in (VirtualListProvider, VirtualTreeProvider)
     for name in dir(cls) if name.startswith("on_") or name in ("default_item_size", "checkboxes")]

SIGNATURE = re.compile(r"^(\w+)\((.*)\)(?: -> .*)?$")


def overloads(member):
    """(signature parameters, docstring text) of each overload of a bound function."""
    doc = member.__doc__ or ""
    lines = doc.split("\n")
    if len(lines) > 1 and lines[1] == "Overloaded function.":
        chunks = re.split(r"\n\n\d+\. ", "\n\n" + "\n".join(lines[3:]))[1:]
    else:
        chunks = [doc]
    result = []
    for chunk in chunks:
        signature, _, text = chunk.partition("\n")
        params = SIGNATURE.match(signature).group(2)
        result.append((params, text.strip("\n")))
    return result


def class_name(owner):
    return "_quorvex" if owner is _quorvex else owner.__name__


class DocumentedWordsTest(unittest.TestCase):
    def test_each_docstring_starts_with_its_documented_words(self):
        for (owner, name), words in DOCSTRINGS.items():
            with self.subTest(member=f"{class_name(owner)}.{name}"):
                (params, text), = overloads(getattr(owner, name))
                self.assertTrue(text.startswith(words), f"\n{text!r}\ndoes not start with\n{words!r}")

    def test_menu_button_overloads_keep_their_words(self):
        texts = [text for _, text in overloads(View.menu_button)]
        self.assertEqual(len(texts), len(MENU_BUTTON_OVERLOADS))
        for text, words in zip(texts, MENU_BUTTON_OVERLOADS):
            self.assertTrue(text.startswith(words), text)

    def test_unnamed_parameters_take_no_keyword(self):
        for owner, name in POSITIONAL_ONLY:
            with self.subTest(member=f"{owner.__name__}.{name}"):
                (params, _), = overloads(getattr(owner, name))
                names = re.findall(r"(?:^|, )(\w+): ", params)[1:]  # after self
                self.assertTrue(names, params)
                for param in names:
                    self.assertRegex(param, r"^arg\d+$", params)

    def test_load_html_refuses_a_keyword(self):
        app = App()
        with self.assertRaises(TypeError):
            app.load_html(html="<p>x</p>")
        app.load_html("<p id=p>x</p>")
        document = app.document()
        self.assertTrue(document.weak_handle_valid(document.weak_handle_for_id("p")))


# Members a docstring names: "app.document().x" and "Document.x" are members of Document, "App.x" of
# App, "View.x" of View.
NAMED_MEMBER = re.compile(r"\b(app\.document\(\)|Document|App|View)\.([A-Za-z_]\w*)")
OWNERS = {"app.document()": Document, "Document": Document, "App": App, "View": View}


def every_docstring():
    """(where, text) of the module's docstring, its functions', its classes' and their members'."""
    yield "_quorvex", _quorvex.__doc__ or ""
    for name in dir(_quorvex):
        value = getattr(_quorvex, name)
        if callable(value):
            yield name, value.__doc__ or ""
        if isinstance(value, type):
            for member in vars(value):
                doc = getattr(vars(value)[member], "__doc__", None)
                if isinstance(doc, str):
                    yield f"{name}.{member}", doc


class NamedMembersTest(unittest.TestCase):
    def test_every_named_member_exists(self):
        named = 0
        for where, text in every_docstring():
            for owner, member in NAMED_MEMBER.findall(text):
                named += 1
                with self.subTest(docstring=where, names=f"{owner}.{member}"):
                    self.assertTrue(hasattr(OWNERS[owner], member))
        self.assertGreater(named, 10)  # the scan reads the docstrings that do name members

    def test_active_tab_provider_says_how_python_answers(self):
        doc = View.set_dock_active_tab_provider.__doc__
        self.assertNotIn("document().dock_active_tab", doc)
        self.assertIn('lambda pane: ""', doc)


if __name__ == "__main__":
    unittest.main()
