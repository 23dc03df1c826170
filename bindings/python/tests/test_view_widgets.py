"""The content and form-widget builders of View: one table over every builder (kind, key,
attributes, defaults), argument conversion, the numbers they write under a foreign locale, and
find_widget."""

import locale
import unittest

from _quorvex import View, ViewTheme, WidgetKind
from quorvex_testing import QuorvexTestCase

ROOT_ID = 0xCBF29CE484222325
MASK = (1 << 64) - 1


def fnv1a(data, h=ROOT_ID):
    for byte in data:
        h = ((h ^ byte) * 0x100000001B3) & MASK
    return h


def keyed_id(kind, key):
    """The id of a keyed widget directly under the root."""
    u64 = lambda value: (value & MASK).to_bytes(8, "little")
    return fnv1a(u64(ROOT_ID) + u64(int(kind)) + key.encode())


def build_one(call, theme=ViewTheme.Pellax):
    view = View(theme)
    view.begin()
    ref = call(view)
    view.end()
    return view, ref


K = WidgetKind
# (builder call, kind of the keyed node, attributes of that node (None: absent), texts the
# fragment holds, texts it must not hold)
TABLE = [
    (lambda v: v.heading(0, "Zero", key="w"), K.Heading, {}, ["<h1", ">Zero</h1>"], ["class="]),
    (lambda v: v.heading(9, "Nine", key="w"), K.Heading, {}, ["<h6", ">Nine</h6>"], []),
    (lambda v: v.heading(3, "Three", "c1 c2", "w"), K.Heading, {"class": "c1 c2"}, ["<h3"], []),
    (lambda v: v.paragraph("Para", key="w"), K.Container, {"class": None}, ["<p", ">Para</p>"], []),
    (lambda v: v.text("bare <b>", key="w"), K.Text, {}, ["bare &lt;b&gt;"], ["<b>"]),
    (lambda v: v.html("<kbd>K</kbd>", key="w"), K.RawHtml, {}, ["<kbd>K</kbd>"], []),
    (lambda v: v.button("Go", key="w"), K.Button, {"type": "button", "class": "plx-btn"}, [">Go</button>"], []),
    (lambda v: v.button(key="w", primary=True, label="Go"), K.Button, {"type": "button"}, ["plx-btn--primary"], []),
    (lambda v: v.checkbox("C", False, key="w"), K.Checkbox,
     {"data-qvx-widget": "checkbox", "aria-checked": None}, ['type="checkbox"'], []),
    (lambda v: v.checkbox("C", True, key="w"), K.Checkbox, {"aria-checked": "true"}, [], []),
    (lambda v: v.toggle("T", True, key="w"), K.Checkbox, {"data-qvx-widget": "toggle", "aria-checked": "true"},
     ['role="switch"'], []),
    (lambda v: v.combo("Co", 0.5, key="w"), K.Container,
     {"role": "spinbutton", "aria-valuenow": "0.5", "data-value": "0.5", "data-step": "0.01", "data-label": "Co",
      "data-linear": None}, [], []),
    (lambda v: v.combo("", 2, 0.5, "w", True), K.Container, {"data-step": "0.5", "data-linear": "",
                                                             "data-label": None}, [], []),
    (lambda v: v.colorfield("Tint", "#112233", "w"), K.Container,
     {"data-qvx-widget": "colorfield", "data-value": "#112233"}, ['id="qvx-cf-w'], []),
    (lambda v: v.input("I", key="w"), K.TextInput, {"data-qvx-widget": "input", "data-qvx-type": "text"},
     ['type="text"'], []),
    (lambda v: v.input("I", "v", "", "w"), K.TextInput, {"data-qvx-type": "text"}, ['value="v"'], []),
    (lambda v: v.input("I", "x", "number", "w"), K.TextInput, {"data-qvx-type": "number"}, ['data-step="0.01"'], []),
    (lambda v: v.password("P", "secret", "w"), K.TextInput, {"data-qvx-type": "password"}, ['type="password"'],
     ["secret"]),
    (lambda v: v.textarea("TA", key="w"), K.TextArea, {"data-qvx-widget": "textarea"}, ['rows="3"'], []),
    (lambda v: v.textarea("TA", "body", 7, "w"), K.TextArea, {}, ['rows="7"', ">body</textarea>"], []),
    (lambda v: v.dropdown("D", ("a", "b"), "b", "w"), K.Dropdown, {"data-qvx-widget": "dropdown", "data-value": "b"},
     ["<select", ">a</option>", ">b</option>"], []),
    (lambda v: v.button_group("G", ["x", "y"], "y", "w"), K.ButtonGroup,
     {"data-qvx-widget": "button-group", "data-value": "y"}, ['aria-pressed="true"'], []),
    (lambda v: v.slider("S", 0.5, key="w"), K.Slider,
     {"data-qvx-widget": "slider", "role": "slider", "aria-valuemin": "0", "aria-valuemax": "1",
      "aria-valuenow": "0.5"}, [], []),
    (lambda v: v.slider("S", 5, -10, 10.5, "w"), K.Slider, {"aria-valuemin": "-10", "aria-valuemax": "10.5"}, [], []),
    (lambda v: v.knob("K", 0.25, key="w"), K.Knob, {"data-qvx-widget": "knob"},
     ['data-min="0"', 'data-max="1"', 'data-value="0.25"'], ["data-bipolar"]),
    (lambda v: v.knob("K", 0, -1, 1, True, "w"), K.Knob, {}, ["data-bipolar"], []),
    (lambda v: v.canvas("meter", "c", "w"), K.Container, {"data-qvx-paint": "meter", "class": "c"}, [], []),
]


class BuilderTableTest(QuorvexTestCase):
    def test_every_builder(self):
        for call, kind, attrs, present, absent in TABLE:
            with self.subTest(line=call.__code__.co_firstlineno):
                view, ref = build_one(call)
                self.assertEqual(ref.id(), keyed_id(kind, "w"))
                html = view.to_html_fragment()
                for name, value in attrs.items():
                    if value is None:
                        self.assertFalse(ref.has_attr(name), name)
                    else:
                        self.assertEqual(ref.attr_value(name, "<absent>"), value, name)
                for text in present:
                    self.assertIn(text, html)
                for text in absent:
                    self.assertNotIn(text, html)
                self.assertEqual(view.diagnostics(), [])

    def test_toggle_off_pellax_is_a_checkbox(self):
        for theme in (ViewTheme.Plain, ViewTheme.Bootstrap):
            plain_toggle = build_one(lambda v: v.toggle("T", True, "w"), theme)[0].to_html_fragment()
            plain_check = build_one(lambda v: v.checkbox("T", True, "w"), theme)[0].to_html_fragment()
            self.assertEqual(plain_toggle, plain_check)
            self.assertIn('data-qvx-widget="checkbox"', plain_toggle)

    def test_password_is_input_with_its_type(self):
        self.assertEqual(build_one(lambda v: v.password("P", "s", "w"))[0].to_html_fragment(),
                         build_one(lambda v: v.input("P", "s", "password", "w"))[0].to_html_fragment())

    def test_arguments_that_do_not_convert(self):
        view = View()
        for call in (lambda: view.checkbox("C"), lambda: view.toggle("T"), lambda: view.dropdown("D", "ab"),
                     lambda: view.button_group("G", "ab"), lambda: view.dropdown("D", ["a", 1]),
                     lambda: view.slider("S", "0.5"), lambda: view.heading("1", "x"), lambda: view.button(),
                     lambda: view.button("b", nokey=1), lambda: view.textarea("t", rows=2 ** 40),
                     lambda: view.find_widget(None)):
            with self.subTest(call=call):
                with self.assertRaises(TypeError):
                    call()
        view.end()
        self.assertEqual(view.to_html_fragment(), "")

    def test_keyless_builds_share_an_identity(self):
        view = View()
        view.begin()
        first = view.heading(1, "one")
        second = view.heading(1, "two")
        view.end()
        # The native View mixes the position into siblings that would hash alike.
        self.assertNotEqual(first.id(), second.id())
        self.assertEqual((first.text_value(), second.text_value()), ("one", "two"))
        html = view.to_html_fragment()
        self.assertIn("one", html)
        self.assertIn("two", html)


class LocaleTest(QuorvexTestCase):
    def test_numbers_ignore_the_process_locale(self):
        try:
            saved = locale.setlocale(locale.LC_NUMERIC)
            locale.setlocale(locale.LC_NUMERIC, "de_DE.UTF-8")
        except locale.Error:
            self.skipTest("de_DE.UTF-8 is not installed")
        self.addCleanup(locale.setlocale, locale.LC_NUMERIC, saved)
        self.assertEqual(locale.localeconv()["decimal_point"], ",")
        view, ref = build_one(lambda v: (v.slider("S", 0.5, key="s"), v.knob("K", 0.25, -0.5, 1.5, key="k"),
                                         v.combo("C", 1.25, 0.05, "c"), v.input("N", "2.5", "number", "n"))[0])
        html = view.to_html_fragment()
        self.assertEqual(ref.attr_value("aria-valuenow"), "0.5")
        for text in ('data-value="0.25"', 'data-min="-0.5"', 'data-max="1.5"', 'data-value="1.25"',
                     'data-step="0.05"', 'value="2.5"'):
            self.assertIn(text, html)
        self.assertNotIn("0,5", html)
        self.assertNotIn("1,25", html)


class FindWidgetTest(QuorvexTestCase):
    def test_lookup_before_and_after_the_widget_exists(self):
        view = View()
        ref = view.find_widget("x")
        self.assertFalse(ref)
        view.begin()
        view.button("B", key="x")
        view.end()
        self.assertTrue(ref)
        self.assertEqual(ref.text_value(), "B")
        self.assertFalse(view.find_widget(""))


if __name__ == "__main__":
    unittest.main()
