"""Typed component handles: the lookups and what they accept, neutral handles, the shared members,
the class properties with their exact texts, the builder state that value reads fall back to,
Slider.value's number reading, click and change callables, and the option a dropdown's box paints
after a pick, a rebuild or a write through its handle."""

import gc
import locale
import unittest

import _quorvex
from _quorvex import (App, Button, Checkbox, ColorField, ComponentValidity, Dock, DockLocation, DockPanel, Dropdown,
                      Event, EventType, Foldout, Key, Point, RemotePatchOp, RemotePatchQueue, Slider, TextField,
                      View, ViewTheme, WidgetKind)
import _quorvex_entry_probe as probe
from quorvex_testing import QuorvexTestCase

HANDLE_CLASSES = [Button, Checkbox, TextField, Dropdown, Slider, ColorField, DockPanel, Foldout]
LOOKUPS = ["button_at", "checkbox_at", "text_field_at", "dropdown_at", "slider_at", "color_field_at", "dock_panel_at",
           "foldout_at"]
V, W, N = ComponentValidity.Valid, ComponentValidity.WrongType, ComponentValidity.NotPresent


def gallery(v):
    v.button("Go", key="button")
    v.checkbox("Check", True, key="checkbox")
    v.toggle("Switch", False, key="toggle")
    v.input("Name", "Ada", key="input")
    v.textarea("Notes", "x", key="textarea")
    v.dropdown("Pick", ["a", "b"], "b", key="dropdown")
    v.slider("Level", 0.25, 0, 1, key="slider")
    v.knob("Gain", 0.5, 0, 1, key="knob")
    v.color_field("Tint", "#ff0000", key="color")
    v.container(key="container")
    v.dock_panel("Pane", "pane-body", key="pane", build=lambda v: v.text("inside"))
    v.foldout("Open", True, "open")
    v.foldout("Shut", False, "shut")


def built(builder=gallery, theme=None):
    view = View() if theme is None else View(theme)
    view.begin()
    try:
        builder(view)
    finally:
        view.end()
    view.clear_diagnostics()
    return view


def mismatch(name):
    return f'component<T>("{name}"): widget exists but is not of the requested type'


class NeutralHandleTest(QuorvexTestCase):
    def test_each_class_constructed_directly_is_neutral(self):
        for cls in HANDLE_CLASSES:
            with self.subTest(cls=cls.__name__):
                h = cls()
                self.assertFalse(h)
                self.assertFalse(h.valid)
                self.assertEqual(h.validity, N)
                self.assertFalse(h.attached)
                self.assertEqual(h.id, "")
                self.assertEqual(h.kind, WidgetKind.Root)
                self.assertTrue(h.visible)
                self.assertEqual(h.attr("x", "fb"), "fb")
                self.assertEqual(h.attr("x"), "")
                self.assertEqual(h.text, "")
                h.visible = False
                h.text = "t"
                self.assertIsNone(h.set_attr("a", "b"))
                self.assertTrue(h.visible)
                self.assertEqual(h.text, "")

    def test_class_members_of_neutral_handles(self):
        b = Button()
        self.assertEqual(b.label, "")
        self.assertFalse(b.enabled)
        b.label = "x"
        b.enabled = True
        self.assertEqual((b.label, b.enabled), ("", False))
        self.assertFalse(Checkbox().checked)
        self.assertEqual(TextField().value, "")
        self.assertEqual(Dropdown().selected, "")
        self.assertEqual(Slider().value(), 0.0)
        self.assertEqual(Slider().value(fallback=2.5), 2.5)
        self.assertEqual(ColorField().color, "")
        self.assertEqual(DockPanel().active_tab, "")
        self.assertFalse(Foldout().open)

    def test_class_shape(self):
        self.assertFalse(hasattr(_quorvex, "Component"))
        self.assertFalse(hasattr(_quorvex, "Valid"))  # enum members stay on the enum
        self.assertEqual([int(x) for x in (V, W, N)], [0, 1, 2])
        self.assertEqual(ComponentValidity(1), W)
        for cls in HANDLE_CLASSES:
            self.assertEqual(cls.__bases__[0].__name__, "pybind11_object")
        self.assertFalse(hasattr(Dropdown, "on_click"))
        self.assertFalse(hasattr(Button, "on_change"))
        self.assertFalse(hasattr(DockPanel, "on_change"))
        self.assertFalse(hasattr(Foldout, "on_change"))
        with self.assertRaises(TypeError):
            Button(1)


class LookupTest(QuorvexTestCase):
    def test_lookup_table(self):
        view = built()
        table = {
            "button": [V, W, W, W, W, W, W, W],
            "checkbox": [W, V, W, W, W, W, W, W],
            "toggle": [W, V, W, W, W, W, W, W],
            "input": [W, W, V, W, W, V, W, W],
            "textarea": [W, W, W, W, W, W, W, W],
            "dropdown": [W, W, W, V, W, W, W, W],
            "slider": [W, W, W, W, V, W, W, W],
            "knob": [W, W, W, W, W, W, W, W],
            "color": [W, W, W, W, W, V, V, V],
            "container": [W, W, W, W, W, V, V, V],
            "pane": [W, W, W, W, W, V, V, V],
            "missing": [N] * 8,
            "": [N] * 8,
        }
        for name, want in table.items():
            for lookup, cls, validity in zip(LOOKUPS, HANDLE_CLASSES, want):
                with self.subTest(name=name, lookup=lookup):
                    view.clear_diagnostics()
                    h = getattr(view, lookup)(name)
                    self.assertIs(type(h), cls)
                    self.assertEqual(h.validity, validity)
                    self.assertEqual(h.id, name)
                    self.assertEqual(view.diagnostics(), [mismatch(name)] if validity is W else [])

    def test_repeated_mismatches_each_add_a_line(self):
        view = built()
        view.text_field_at("textarea")
        view.slider_at(name="knob")
        view.slider_at("knob")
        self.assertEqual(view.diagnostics(), [mismatch("textarea"), mismatch("knob"), mismatch("knob")])

    def test_bad_arguments(self):
        view = built()
        with self.assertRaises(TypeError):
            view.button_at(1)
        with self.assertRaises(TypeError):
            View.button_at(None, "button")
        self.assertEqual(view.diagnostics(), [])

    def test_two_lookups_are_two_objects_on_one_widget(self):
        view = built()
        a, b = view.button_at("button"), view.button_at("button")
        self.assertIsNot(a, b)
        a.label = "Stop"
        self.assertEqual(b.label, "Stop")

    def test_wrong_type_handle_reaches_the_widget(self):
        view = built()
        h = view.button_at("checkbox")
        self.assertEqual(h.validity, W)
        self.assertFalse(h)
        self.assertFalse(h.valid)
        self.assertTrue(h.attached)
        self.assertEqual(h.kind, WidgetKind.Checkbox)
        h.set_attr("data-x", "1")
        self.assertEqual(view.checkbox_at("checkbox").attr("data-x"), "1")
        self.assertEqual(h.label, "")
        h.enabled = False
        self.assertEqual(view.checkbox_at("checkbox").attr("disabled", "absent"), "absent")

    def test_kind_per_class(self):
        view = built()
        kinds = {"button_at": ("button", WidgetKind.Button), "checkbox_at": ("toggle", WidgetKind.Checkbox),
                 "text_field_at": ("input", WidgetKind.TextInput), "dropdown_at": ("dropdown", WidgetKind.Dropdown),
                 "slider_at": ("slider", WidgetKind.Slider), "color_field_at": ("color", WidgetKind.Container),
                 "dock_panel_at": ("pane", WidgetKind.Container), "foldout_at": ("open", WidgetKind.Container)}
        for lookup, (name, kind) in kinds.items():
            with self.subTest(lookup=lookup):
                h = getattr(view, lookup)(name)
                self.assertTrue(h.valid)
                self.assertEqual(h.kind, kind)


class SharedMemberTest(QuorvexTestCase):
    def test_visible_attr_and_text_on_a_live_handle(self):
        view = built()
        h = view.button_at("button")
        h.visible = False
        self.assertEqual(h.attr("hidden", "absent"), "")
        self.assertFalse(h.visible)
        h.visible = True
        self.assertEqual(h.attr("hidden", "absent"), "absent")
        h.set_attr("hidden", "false")
        self.assertFalse(h.visible)
        h.set_attr(name="hidden", value="")
        self.assertFalse(h.visible)
        h.set_attr("data-empty", "")
        self.assertEqual(h.attr("data-empty", "fb"), "")
        self.assertEqual(h.attr(name="data-missing", fallback="fb"), "fb")
        h.text = "Renamed"
        self.assertEqual(h.text, "Renamed")
        self.assertIn("Renamed", view.to_html_fragment())

    def test_bad_attribute_names_are_refused(self):
        view = built()
        h = view.button_at("button")
        h.set_attr("x onload", "1")
        self.assertEqual(view.diagnostics(), ["Invalid attribute name: x onload"])
        self.assertNotIn("onload", view.to_html_fragment())

    def test_dead_handles_answer_neutrally(self):
        view = built()
        handles = [getattr(view, lookup)(name) for lookup, name in
                   zip(LOOKUPS, ["button", "checkbox", "input", "dropdown", "slider", "color", "pane", "open"])]
        self.assertTrue(all(h.valid for h in handles))
        del view
        gc.collect()
        for h in handles:
            with self.subTest(cls=type(h).__name__):
                self.assertFalse(h)
                self.assertFalse(h.valid)
                self.assertFalse(h.attached)
                self.assertEqual(h.validity, V)
                self.assertNotEqual(h.id, "")
                self.assertEqual(h.kind, WidgetKind.Root)
                self.assertTrue(h.visible)
                self.assertEqual(h.attr("x", "fb"), "fb")
                self.assertEqual(h.text, "")
                h.visible = False
                h.text = "x"
                h.set_attr("a", "b")
        b, c, t, d, s, cf, dp, f = handles
        self.assertEqual((b.label, b.enabled), ("", False))
        b.on_click(lambda: None)
        self.assertFalse(c.checked)
        c.on_change(print)
        self.assertEqual(t.value, "")
        self.assertEqual(d.selected, "")
        self.assertEqual(s.value(3.0), 3.0)
        self.assertEqual(cf.color, "")
        self.assertEqual(dp.active_tab, "")
        self.assertFalse(f.open)

    def test_removed_widget_and_name_reuse(self):
        view = built()
        h = view.button_at("button")
        view.begin()
        view.end()  # an empty pass removes everything
        self.assertFalse(h.attached)
        self.assertEqual(h.validity, V)
        calls = []
        h.on_click(lambda: calls.append(1))
        view.begin()
        view.checkbox("Now a box", True, key="button")
        view.end()
        # Kept as designed: the validity is not re-checked, so the handle is usable again.
        self.assertTrue(h.valid)
        self.assertEqual(h.kind, WidgetKind.Checkbox)
        early = view.checkbox_at("later")
        view.begin()
        view.checkbox("Later", True, key="later")
        view.end()
        self.assertEqual(early.validity, N)
        self.assertTrue(early.attached)
        self.assertFalse(early.valid)
        self.assertFalse(early.checked)
        self.assertTrue(view.checkbox_at("later").checked)


class PropertyTest(QuorvexTestCase):
    def test_button(self):
        view = built()
        b = view.button_at("button")
        self.assertEqual(b.label, "Go")
        self.assertTrue(b.enabled)
        b.enabled = False
        self.assertEqual(b.attr("disabled", "absent"), "")
        self.assertFalse(b.enabled)
        b.enabled = True
        self.assertEqual(b.attr("disabled", "absent"), "absent")
        b.set_attr("disabled", "false")
        self.assertFalse(b.enabled)
        b.label = "Stop"
        self.assertEqual(b.text, "Stop")
        with self.assertRaises(TypeError):
            b.label = 3

    def test_exact_true_and_false_texts(self):
        view = built()
        c = view.checkbox_at("checkbox")
        self.assertTrue(c.checked)
        for text in ["TRUE", "1", "", "true "]:
            c.set_attr("aria-checked", text)
            self.assertFalse(c.checked, text)
        c.checked = True
        self.assertEqual(c.attr("aria-checked"), "true")
        c.checked = False
        self.assertEqual(c.attr("aria-checked"), "false")

        f = view.foldout_at("open")
        for text in ["", "False", "true", "0"]:
            f.set_attr("aria-expanded", text)
            self.assertTrue(f.open, text)
        f.set_attr("aria-expanded", "false")
        self.assertFalse(f.open)
        f.open = True
        self.assertEqual(f.attr("aria-expanded"), "true")

    def test_dropdown_and_color(self):
        view = built()
        d = view.dropdown_at("dropdown")
        self.assertEqual(d.selected, "b")
        d.selected = "a"
        self.assertEqual(d.attr("data-value"), "a")
        cf = view.color_field_at("container")
        self.assertEqual(cf.color, "")
        cf.set_attr("value", "#00ff00")
        self.assertEqual(cf.color, "#00ff00")
        cf.color = "#0000ff"
        self.assertEqual((cf.attr("data-value"), cf.attr("value"), cf.color), ("#0000ff", "#00ff00", "#0000ff"))
        cf.color = ""
        self.assertEqual(cf.color, "#00ff00")


class BuilderStateTest(QuorvexTestCase):
    def test_text_field_reads_the_builders_value(self):
        for theme in [ViewTheme.Pellax, ViewTheme.Plain, ViewTheme.Bootstrap]:
            with self.subTest(theme=theme):
                view = built(lambda v: (v.input("Name", "Ada", key="a"), v.input("N", "7", type="number", key="n"),
                                        v.password("P", "pw", key="p")), theme)
                self.assertEqual(view.text_field_at("a").value, "Ada")
                self.assertEqual(view.text_field_at("n").value, "7")
                self.assertEqual(view.text_field_at("p").value, "pw")
                t = view.text_field_at("a")
                t.value = "typed"
                self.assertEqual(t.value, "typed")
                # The write lands on the inner input, as a rebuild with the value would put it;
                # the widget's own element carries no value, and one written there is not read.
                self.assertEqual(t.attr("value", "absent"), "absent")
                self.assertIn('value="typed"', view.to_html_fragment())
                t.set_attr("value", "outer")
                self.assertEqual(t.value, "typed")

    def test_textarea_built_with_text_reads_it(self):
        view = built(lambda v: v.input("Notes", "", key="notes"))
        t = view.text_field_at("notes")
        self.assertEqual(view.text_field_at("missing").validity, N)
        # text_field_at refuses a text area; a handle that stays Valid after its name moves to
        # one reads the area's text.
        view.begin()
        view.textarea("Notes", "x", key="notes")
        view.end()
        self.assertEqual(view.text_field_at("notes").validity, W)
        self.assertTrue(t.valid)
        self.assertEqual(t.value, "x")

    def test_foldout_built_collapsed_reads_closed(self):
        for theme in [ViewTheme.Pellax, ViewTheme.Plain]:
            with self.subTest(theme=theme):
                view = built(theme=theme)
                self.assertTrue(view.foldout_at("open").open)
                shut = view.foldout_at("shut")
                self.assertFalse(shut.open)
                shut.open = True
                self.assertEqual(shut.attr("aria-expanded"), "true")
                self.assertTrue(shut.open)

    def test_dock_panel_reads_its_selected_tab(self):
        view = built()
        p = view.dock_panel_at("pane")
        self.assertEqual(p.active_tab, "pane")  # its tab shows "#pane-body"
        p.active_tab = "other"
        self.assertEqual(p.attr("data-active-tab"), "other")
        self.assertEqual(p.active_tab, "other")

    def test_a_workspace_pane_names_its_selected_panel(self):
        def workspace(v):
            v.document(lambda v: None)
            files = v.dockpanel("Files", DockLocation.docked(Dock.Left), lambda v: None, key="files")
            v.dockpanel("Outline", DockLocation.tab().in_(files), lambda v: None, key="outline")
        for active in ["", "outline"]:
            with self.subTest(active=active):
                view = View()
                view.set_dock_active_tab_provider(lambda pane: active)
                view.begin()
                view.document_view("ws", workspace)
                view.end()
                self.assertEqual(view.dock_panel_at("pane-files").active_tab, active or "files")

    def test_texts_that_are_not_utf8_read_repaired(self):
        view = built(lambda v: (v.input("N", b"A\xff", key=b"k\xe2\x82"), v.button(b"Go\xff", key="b"),
                                v.dropdown("D", ["a"], b"x\xc0", key="d")))
        t = view.text_field_at(b"k\xe2\x82")
        self.assertEqual((t.id, t.value), ("k\ufffd", "A\ufffd"))
        t.set_attr("data-x", b"\xff")
        self.assertEqual(t.attr("data-x"), "\ufffd")
        b = view.button_at("b")
        self.assertEqual((b.label, b.text), ("Go\ufffd", "Go\ufffd"))
        self.assertEqual(view.dropdown_at("d").selected, "x\ufffd")
        ref = view.find_widget("b")
        ref.attr("title", b"\xed\xa0\x80")
        self.assertEqual((ref.text_value(), ref.attr_value("title")), ("Go\ufffd", "\ufffd\ufffd\ufffd"))


SECRET = "hunter-2-secret"
MASK = "\u2022" * 8  # what the developer tools show for a password value
# The password field's input in a fixed place, whatever the framework's layout.
PASSWORD_SHEET = 'input[data-qvx-name="pw"] { position:absolute; left:0; top:100px; width:300px; height:40px; }'

# Each way of writing a password: (name, write(handles) or None for a rebuild with it, whether the
# value lands on the field's own element rather than on its input).
PASSWORD_WRITES = [
    ("TextField.value", lambda h: setattr(h["field"], "value", SECRET), False),
    ("TextField.set_attr", lambda h: h["field"].set_attr("value", SECRET), True),
    ("WidgetRef.attr", lambda h: h["ref"].attr("value", SECRET), True),
    ("rebuild", None, False),
]


def password_page(state, handles):
    def page(v):
        v.password("Password", state["value"], key="pw")
        handles["field"] = v.text_field_at("pw")
        handles["ref"] = v.find_widget("pw")
    return page


def send(app, kind, x=0, y=0, key=None, text=""):
    e = Event()
    e.type = kind
    e.pos = Point(x, y)
    if key is not None:
        e.key = key
    e.text = text
    return app.dispatch(e)


class LiveControlTest(QuorvexTestCase):
    def test_a_text_field_write_shows_in_the_control_and_its_next_change(self):
        changes, handles = [], {}

        def page(v):
            v.input("Name", "Ada", key="name")
            handles["name"] = v.text_field_at("name")
            handles["name"].on_change(changes.append)
        app = App(width=480, height=320)
        app.set_stylesheet(PASSWORD_SHEET.replace('"pw"', '"name"'))
        app.set_view(page)
        app.document().layout(480, 320)
        handles["name"].value = "Bob"
        self.assertEqual(handles["name"].value, "Bob")
        for kind in (EventType.MouseDown, EventType.MouseUp):
            send(app, kind, 150, 120)
        send(app, EventType.KeyDown, key=Key.End)
        send(app, EventType.TextInput, text="!")
        self.assertEqual(changes, ["Bob!"])

    def test_a_reset_clears_typed_text_whether_or_not_the_state_kept_in_step(self):
        # A build writes its value whenever it differs from what the control shows: a reset to
        # the previous build's value clears the typed text also when no rebuild recorded it.
        for in_step in (False, True):
            with self.subTest(in_step=in_step):
                state, changes = {"name": ""}, []
                app = App(width=480, height=320)

                def on_name(value):
                    changes.append(value)
                    if in_step:
                        state["name"] = value
                        app.rebuild_view()  # headless; under run(), app.invalidate()

                def page(v):
                    v.input("Name", state["name"], key="name").on_change(on_name)
                app.set_stylesheet(PASSWORD_SHEET.replace('"pw"', '"name"'))
                app.set_view(page)
                app.document().layout(480, 320)
                for kind in (EventType.MouseDown, EventType.MouseUp):
                    send(app, kind, 150, 120)
                send(app, EventType.TextInput, text="abc")
                state["name"] = ""  # the form's reset
                app.rebuild_view()
                send(app, EventType.KeyDown, key=Key.End)
                send(app, EventType.TextInput, text="!")
                self.assertEqual(changes, ["abc", "!"])


    def test_typed_text_in_a_field_no_handler_hears_stays_across_rebuilds(self):
        # The application cannot keep such text in its state: a build that gives the field the
        # value of the build before leaves what the user typed. The second build gives the field
        # a handler, which then hears what the field holds.
        state, changes = {"listening": False}, []
        app = App(width=480, height=320)

        def page(v):
            field = v.input("Name", "", key="name")
            if state["listening"]:
                field.on_change(changes.append)
            v.text("Listening" if state["listening"] else "Not listening")
        app.set_stylesheet(PASSWORD_SHEET.replace('"pw"', '"name"'))
        app.set_view(page)
        app.document().layout(480, 320)
        for kind in (EventType.MouseDown, EventType.MouseUp):
            send(app, kind, 150, 120)
        send(app, EventType.TextInput, text="abc")
        state["listening"] = True
        app.rebuild_view()
        send(app, EventType.KeyDown, key=Key.End)
        send(app, EventType.TextInput, text="!")
        self.assertEqual(changes, ["abc!"])

    def test_a_sign_up_form_read_from_the_page_keeps_both_fields_when_a_notice_comes_above_it(self):
        # No handler hears the fields; the notice makes both anew, the focused one and the other.
        state = {"notice": False}
        app = App(width=480, height=320)

        def page(v):
            if state["notice"]:
                v.paragraph("Check your details")
            v.input("Name", "", key="name")
            v.input("E-mail", "", key="mail")
        app.set_view(page)
        click_middle(app, 'input[data-qvx-name="name"]')
        send(app, EventType.TextInput, text="Ann")
        click_middle(app, 'input[data-qvx-name="mail"]')
        send(app, EventType.TextInput, text="ann@x.org")
        state["notice"] = True
        app.rebuild_view()
        ops = probe.paint_document(app, 480, 320)
        self.assertEqual([any(f"'{text}'" in op for op in ops) for text in ("Ann", "ann@x.org")], [True, True])

    def test_keys_typed_right_after_a_send_go_onto_the_emptied_field(self):
        # A chat composer the README's way, with no frame between the keys: the rebuild the send
        # asked for runs before the next key.
        state, sent = {"draft": ""}, []
        app = App(width=480, height=320)

        def on_draft(value):
            state["draft"] = value
            app.invalidate()

        def on_key(event, hover_chain):
            if event.type == EventType.KeyDown and event.key == Key.Enter and app.document().text_editing_active():
                sent.append(state["draft"])
                state["draft"] = ""
                app.invalidate()
                return True
            return False

        def page(v):
            v.input("Message", state["draft"], key="draft").on_change(on_draft)
        app.on_event_capture(on_key)
        app.set_view(page)
        click_middle(app, 'input[data-qvx-name="draft"]')
        for key in "one":
            send(app, EventType.TextInput, text=key)
        send(app, EventType.KeyDown, key=Key.Enter)
        for key in "two":
            send(app, EventType.TextInput, text=key)
        send(app, EventType.KeyDown, key=Key.Enter)
        self.assertEqual(sent, ["one", "two"])

THEME_OPTIONS = ["System", "Light", "Dark"]


def painted_options(app):
    """The option texts one paint of the App's document draws: with the menu closed, only the
    dropdown's box draws one."""
    ops = probe.paint_document(app, 480, 320)
    return [name for name in THEME_OPTIONS if any(f"'{name}'" in op for op in ops)]


def click_middle(app, selector):
    probe.paint_document(app, 480, 320)  # laid out as it shows now
    x, y, w, h = probe.element_box(app, selector)
    if w <= 0:
        raise AssertionError(f"nothing laid out for {selector}")
    for kind in (EventType.MouseMove, EventType.MouseDown, EventType.MouseUp):
        send(app, kind, x + w // 2, y + h // 2)


class DropdownPaintTest(QuorvexTestCase):
    def test_the_box_shows_a_pick_a_rebuild_and_a_write(self):
        for theme in (ViewTheme.Plain, ViewTheme.Bootstrap, ViewTheme.Pellax):
            for how in ("pick", "rebuild", "write", "set_attr", "write, then pick the earlier option"):
                with self.subTest(theme=theme, how=how):
                    state, changes, handles = {"value": "System"}, [], {}

                    def page(v):
                        v.set_theme(theme)
                        v.dropdown("Theme", THEME_OPTIONS, state["value"], key="theme").on_change(changes.append)
                        handles["theme"] = v.dropdown_at("theme")
                    app = App(width=480, height=320)
                    app.set_view(page)
                    self.assertEqual(painted_options(app), ["System"])
                    shown = "Dark"
                    if how == "pick":
                        click_middle(app, "select")
                        click_middle(app, "[role=option][value=Dark]")
                        self.assertEqual(changes, ["Dark"])
                        # The pick reaches the change callback; the View's record stays as built.
                        self.assertEqual(handles["theme"].selected, "System")
                    elif how == "rebuild":
                        state["value"] = "Dark"
                        app.rebuild_view()
                        self.assertEqual(handles["theme"].selected, "Dark")
                    else:
                        if how == "set_attr":
                            handles["theme"].set_attr("data-value", "Dark")
                        else:
                            handles["theme"].selected = "Dark"
                        self.assertEqual(handles["theme"].selected, "Dark")
                        if how.startswith("write,"):
                            # The menu follows the write: the option shown before is a change again.
                            self.assertEqual(painted_options(app), ["Dark"])
                            click_middle(app, "select")
                            click_middle(app, "[role=option][value=System]")
                            self.assertEqual(changes, ["System"])
                            shown = "System"
                    self.assertEqual(painted_options(app), [shown])


class PasswordTest(QuorvexTestCase):
    """A password written by any path never shows in export, patches, hover information or the
    developer tools; each case checks that the write landed, so one that went nowhere cannot pass."""

    def test_export_and_patches(self):
        for name, write, on_outer in PASSWORD_WRITES:
            with self.subTest(path=name):
                state, handles = {"value": "initial"}, {}
                view, queue = View(), RemotePatchQueue()
                page = password_page(state, handles)
                view.begin(queue)
                page(view)
                view.end()
                queue.clear()
                if write:
                    write(handles)  # outside a pass: recorded into the queue of the last pass
                else:
                    state["value"] = SECRET
                    view.begin(queue)
                    page(view)
                    view.end()
                field = handles["field"]
                self.assertEqual(field.attr("value") if on_outer else field.value, SECRET)
                written = [p for p in queue.patches() if p.op == RemotePatchOp.SetAttribute and p.name == "value"]
                self.assertEqual([(p.value, p.secret) for p in written], [("", True)])
                self.assertNotIn(SECRET, queue.to_json())
                self.assertNotIn(SECRET, view.to_html_fragment())
                self.assertNotIn(SECRET, view.to_html_document())

    def test_hover_information_and_tools_answers(self):
        for name, write, on_outer in PASSWORD_WRITES:
            with self.subTest(path=name):
                state, handles = {"value": "initial"}, {}
                app = App(width=480, height=320)
                app.set_stylesheet(PASSWORD_SHEET)
                app.set_view(password_page(state, handles))
                if write:
                    write(handles)
                else:
                    state["value"] = SECRET
                    app.rebuild_view()
                app.document().layout(480, 320)
                move = Event()
                move.type = EventType.MouseMove
                move.pos = Point(150, 120)
                app.dispatch(move)
                chain = app.document().hovered_info_chain()
                attrs = [pair for info in chain for pair in info.attrs]
                self.assertEqual(attrs.count(("data-qvx-name", "pw")), 2)  # the input and the field
                self.assertFalse([pair for pair in attrs if SECRET in pair[1]])
                answers = probe.tools_dom_answers(app)
                self.assertTrue(all('"result"' in a for a in answers), answers)
                self.assertFalse([a for a in answers if SECRET in a])
                # The page holds the value: the tools mask it where it sits.
                masked = ''.join(answers)
                self.assertIn(f'["value","{MASK}"]', masked)
                self.assertIn(f'value=\\"{MASK}\\"', masked)
                self.assertEqual(handles["field"].attr("value") if on_outer else handles["field"].value, SECRET)


SLIDER_CASES = [("0.25", None, 0.25), (" 3", None, 3.0), ("12px", None, 12.0), ("abc", None, 0.0),
                ("abc", "3", 0.0), ("", "3", 3.0), (None, "3", 3.0), (None, None, "fallback"), ("", "", "fallback"),
                ("0x1p4", None, 16.0),
                ("1,5", None, 1.0), ("-Infinity", None, float("-inf"))]


def slider_results():
    """(value(), value(5.0), value(fallback=5.0)) per case, each on a freshly built slider whose
    outer node carries only the attributes of the case."""
    results = []
    for now, data, _ in SLIDER_CASES:
        view = built(lambda v: v.slider("S", 0.5, 0, 1, key="s"))
        view.find_widget("s").remove_attr("aria-valuenow").remove_attr("data-value")
        s = view.slider_at("s")
        if now is not None:
            s.set_attr("aria-valuenow", now)
        if data is not None:
            s.set_attr("data-value", data)
        results.append((s.value(), s.value(5.0), s.value(fallback=5.0)))
    return results


class SliderValueTest(QuorvexTestCase):
    def check(self, results):
        for (now, data, want), got in zip(SLIDER_CASES, results):
            with self.subTest(now=now, data=data):
                if want == "fallback":
                    self.assertEqual(got, (0.0, 5.0, 5.0))
                else:
                    self.assertEqual(got, (want, want, want))

    def test_number_reading(self):
        self.check(slider_results())

    def test_a_decimal_comma_locale_changes_nothing(self):
        saved = locale.setlocale(locale.LC_NUMERIC)
        try:
            locale.setlocale(locale.LC_NUMERIC, "de_DE.UTF-8")
        except locale.Error:
            self.skipTest("no decimal-comma locale installed")
        try:
            self.check(slider_results())
        finally:
            locale.setlocale(locale.LC_NUMERIC, saved)

    def test_wrong_type_gives_the_fallback(self):
        view = built()
        self.assertEqual(view.slider_at("knob").value(7.0), 7.0)
        with self.assertRaises(TypeError):
            view.slider_at("slider").value("x")


class CallbackTest(QuorvexTestCase):
    def test_registration_replaces_and_releases(self):
        view = built()
        released = []

        class Probe:
            def __init__(self, tag):
                self.tag = tag

            def __call__(self, value):
                pass

            def __del__(self):
                released.append(self.tag)
        c = view.checkbox_at("checkbox")
        c.on_change(Probe("first"))
        gc.collect()
        self.assertEqual(released, [])
        c.on_change(Probe("second"))
        gc.collect()
        self.assertEqual(released, ["first"])
        view.button_at("checkbox").on_click(Probe("dropped"))  # WrongType: released at once
        gc.collect()
        self.assertEqual(released, ["first", "dropped"])
        with self.assertRaises(TypeError):
            view.button_at("button").on_click(None)
        with self.assertRaises(TypeError):
            c.on_change(callback=3)


if __name__ == "__main__":
    unittest.main()
