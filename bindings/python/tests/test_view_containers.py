"""The nesting builders of View (two-form, scoped and callable), the leaves that go inside them,
and what Python code inside a build may and may not do to the View."""

import html.parser
import sys
import unittest

from _quorvex import RemotePatchOp, RemotePatchQueue, View, ViewTheme
from quorvex_testing import QuorvexTestCase


def fragment_of(builder, theme=ViewTheme.Pellax):
    view = View(theme)
    view.begin()
    builder(view)
    view.end()
    return view.to_html_fragment(), view


def created_elements(queue):
    return [p for p in queue.patches() if p.op == RemotePatchOp.CreateElement]


VOID_TAGS = {"input", "img", "br", "hr", "meta", "link"}


class NameTree(html.parser.HTMLParser):
    """The ancestors (by data-qvx-name) of every named element of an HTML fragment."""

    def __init__(self, text):
        super().__init__()
        self.stack, self.ancestors = [], {}
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        name = dict(attrs).get("data-qvx-name")
        if name is not None:
            self.ancestors.setdefault(name, [n for _, n in self.stack if n is not None])
        if tag not in VOID_TAGS:
            self.stack.append((tag, name))

    def handle_endtag(self, tag):
        while self.stack:
            if self.stack.pop()[0] == tag:
                break


def inside(view, outer, inner):
    """True when the widget named `inner` is a descendant of the one named `outer` in the export."""
    return outer in NameTree(view.to_html_fragment()).ancestors.get(inner, [])


def exists(view, name):
    return name in NameTree(view.to_html_fragment()).ancestors


class TwoFormTest(QuorvexTestCase):
    def test_build_is_called_once_with_the_view_itself(self):
        calls = []

        def page(v):
            v.container(key="box", build=lambda inner: calls.append(inner) or inner.paragraph("in", key="in"))
            v.paragraph("next", key="next")
        html, view = fragment_of(page)
        self.assertEqual(len(calls), 1)
        self.assertIs(calls[0], view)
        self.assertTrue(inside(view, "box", "in"))
        self.assertFalse(inside(view, "box", "next"))
        self.assertTrue(exists(view, "next"))

    def test_builds_leave_no_reference_to_the_view_behind(self):
        view = View()
        view.begin()
        before = sys.getrefcount(view)
        for _ in range(5):
            view.container(build=lambda v: None)
            view.menu("m", lambda v: None)
        view.end()
        r = view.container(key="box")
        view.end()
        r.append(lambda v: None)
        self.assertEqual(sys.getrefcount(view), before)

    def test_a_dock_panel_is_a_tab_bar_and_a_body_that_build_fills(self):
        refs = []

        def page(v):
            refs.append(v.dock_panel("Layers", "layers-body", classes="wide", key="dp",
                                     build=lambda v: v.paragraph("in", key="in")))
            v.paragraph("next", key="next")
        html, view = fragment_of(page)
        self.assertIn("plx-dockpane__tabbar", html)
        self.assertIn('data-plx-target="#layers-body"', html)
        self.assertIn('id="layers-body"', html)
        self.assertIn(" wide", html)
        self.assertTrue(inside(view, "dp", "in"))
        self.assertFalse(inside(view, "dp", "next"))
        # The reference is the body, not the pane around the tab bar.
        self.assertLess(html.index("Layers"), html.index('id="layers-body"'))
        self.assertTrue(refs[0])

    def test_return_values_are_ignored_and_a_ref_is_returned(self):
        view = View()
        for method, args in (("container", ()), ("panel", ()), ("element", ("section",)), ("card", ("T",)),
                             ("foldout", ("T",)), ("toolbar", ()), ("menu_bar", ()), ("menu_item_custom", ()),
                             ("tree", ()), ("status_bar", ()), ("dock_panel", ("T", "tp"))):
            with self.subTest(method=method):
                r = getattr(view, method)(*args, key=method, build=lambda v: 42)
                self.assertTrue(r)
        view.end()

    def test_a_non_callable_build_raises_and_keeps_the_empty_element(self):
        view = View()
        view.begin()
        with self.assertRaises(TypeError):
            view.container(key="box", build=5)
        view.paragraph("after", key="after")
        view.end()
        self.assertTrue(view.find_widget("box"))
        self.assertFalse(inside(view, "box", "after"))
        self.assertIn("<div", view.to_html_fragment())

    def test_raising_builds_close_their_elements(self):
        cases = {
            "panel": lambda v, b: v.panel(key="outer", build=b),
            "container": lambda v, b: v.container(key="outer", build=b),
            "card": lambda v, b: v.card("T", key="outer", build=b),
            "foldout": lambda v, b: v.foldout("T", key="outer", build=b),
            "dock_panel": lambda v, b: v.dock_panel("T", "tp", key="outer", build=b),
            "menu": lambda v, b: v.container(key="outer", build=lambda v: v.menu("m1", b)),
            "submenu": lambda v, b: v.container(key="outer", build=lambda v: v.submenu("S", b)),
            "menu_button": lambda v, b: v.container(key="outer", build=lambda v: v.menu_button("M", b, key="mb")),
        }

        def broken(v):
            v.paragraph("half", key="half")
            v.container(key="deeper", build=lambda v: v.container(key="deepest", build=lambda v: 1 / 0))
        for name, call in cases.items():
            with self.subTest(name=name):
                view = View()
                view.begin()
                depth = None
                with self.assertRaises(ZeroDivisionError):
                    call(view, broken)
                view.paragraph("after", key="after")
                view.end()
                self.assertTrue(inside(view, "outer", "half"))
                self.assertFalse(inside(view, "outer", "after"))
                self.assertTrue(exists(view, "after"))
                self.assertEqual(view.diagnostics(), [])
                del depth

    def test_a_raising_callable_builder_inside_a_scope_closes_to_the_caller(self):
        # The exception is caught inside the outer build: the next builder lands in the outer
        # container, beside the menu, not in it.
        def page(v):
            def body(v):
                try:
                    v.menu("m1", lambda v: [v.menu_item("A", key="a"), 1 / 0])
                except ZeroDivisionError:
                    pass
                v.paragraph("beside", key="beside")
            v.container(key="outer", build=body)
        html, view = fragment_of(page)
        self.assertTrue(inside(view, "outer", "beside"))
        self.assertFalse(inside(view, "m1", "beside"))
        self.assertTrue(inside(view, "m1", "a"))

    def test_keyless_forms_have_identities_of_their_own(self):
        view, queue = View(), RemotePatchQueue()
        view.begin(queue)
        view.container()
        view.end()
        queue.clear()
        view.begin(queue)
        view.container(build=lambda v: None)
        view.end()
        self.assertEqual(len(created_elements(queue)), 1)  # replaced, not reused
        self.assertIn(RemotePatchOp.Remove, [p.op for p in queue.patches()])
        queue.clear()
        for build in (None, lambda v: None):
            view.begin(queue)
            view.container(key="k", build=build)
            view.end()
        queue.clear()
        view.begin(queue)
        view.container(key="k")
        view.end()
        self.assertEqual(created_elements(queue), [])

    def test_scoped_builders_without_build(self):
        html, view = fragment_of(lambda v: (v.card("Title", key="c"), v.toolbar(key="t"), v.tree(key="tr")))
        card = view.find_widget("c")
        self.assertTrue(card)
        self.assertIn("Title", html)
        # The card holds its title and nothing else.
        self.assertRegex(html, r'^<section[^>]*><h3[^>]*>Title</h3></section>')
        body = fragment_of(lambda v: v.foldout("T"))[1]
        body.begin()
        ref = body.foldout("T")
        body.end()
        self.assertIn("foldout__body", ref.attr_value("class"))
        self.assertNotIn("foldout--collapsed", body.to_html_fragment())  # expanded by default

    def test_required_builds(self):
        view = View()
        for call in (lambda: view.menu("m", None), lambda: view.menu("m", build=5),
                     lambda: view.submenu("S", "not callable"), lambda: view.menu_button("L", 3),
                     lambda: view.menu_button("L", None), lambda: view.container(classes=1)):
            with self.subTest(call=call):
                with self.assertRaises(TypeError):
                    call()
        view.end()

    def test_menu_button_overloads(self):
        calls = []
        html, view = fragment_of(lambda v: (v.menu_button("L", "m", key="id-form"),
                                            v.menu_button("L", lambda v: calls.append(v), key="own")))
        self.assertEqual(calls, [view])
        self.assertIn('id="qvx-menu-own"', html)
        self.assertNotIn("qvx-menu-id-form", html)


class ElementTagTest(QuorvexTestCase):
    def test_tags_that_are_not_tag_names_become_divs(self):
        for tag, message in (("", "View::element requires a non-empty tag"),
                             ("x y", "Invalid tag name: x y"),
                             ("img src=x onerror=alert(1)", "Invalid tag name: img src=x onerror=alert(1)"),
                             ("1a", "Invalid tag name: 1a"),
                             ("a>", "Invalid tag name: a>")):
            for build in (None, lambda v: None):
                with self.subTest(tag=tag, build=build):
                    html, view = fragment_of(lambda v: v.element(tag, key="e", build=build))
                    self.assertTrue(html.startswith("<div"), html)
                    self.assertEqual(len(view.diagnostics()), 1)
                    self.assertIn("tag", view.diagnostics()[0])
                    if tag:
                        self.assertEqual(view.diagnostics(), [message])

    def test_tag_names_pass(self):
        for tag in ("section", "h2", "my-widget", "SPAN"):
            html, view = fragment_of(lambda v: v.element(tag, key="e"))
            self.assertTrue(html.startswith("<" + tag), html)
            self.assertEqual(view.diagnostics(), [])


class BuildMisuseTest(QuorvexTestCase):
    def test_clear_inside_a_build_is_refused(self):
        def page(v):
            v.container(key="box", build=lambda v: (v.paragraph("a", key="a"), v.clear(), v.paragraph("b", key="b")))
            v.clear()
            v.paragraph("c", key="c")
        html, view = fragment_of(page)
        self.assertEqual(view.diagnostics(), ["Illegal View::clear during view generation"] * 2)
        self.assertTrue(inside(view, "box", "a"))
        self.assertTrue(inside(view, "box", "b"))
        self.assertTrue(exists(view, "c"))
        view.clear()  # between passes it clears
        self.assertEqual(view.to_html_fragment(), "")

    def test_begin_end_and_ref_clear_inside_a_build_are_refused(self):
        refs = {}

        def body(v):
            v.begin()
            v.end()
            v.end()
            v.find_widget("box").clear()  # the open container itself
            refs["done"].clear()  # closed already: allowed
            v.paragraph("in", key="in")

        def page(v):
            refs["done"] = v.container(key="done", build=lambda v: v.paragraph("gone", key="gone"))
            v.container(key="box", build=body)
        html, view = fragment_of(page)
        self.assertEqual(view.diagnostics(), ["Illegal View::begin during view generation",
                                              "Illegal View::end during view generation",
                                              "Illegal View::end during view generation",
                                              "Illegal WidgetRef::clear during view generation"])
        self.assertTrue(inside(view, "box", "in"))
        self.assertFalse(exists(view, "gone"))

    def test_ref_clear_of_a_closed_node_inside_a_pass(self):
        def page(v):
            r = v.container(key="done", build=lambda v: v.paragraph("x", key="x"))
            r.clear()
            v.paragraph("y", key="y")
        html, view = fragment_of(page)
        self.assertFalse(exists(view, "x"))
        self.assertEqual(view.diagnostics(), [])

    def test_deep_nesting_ends_cleanly(self):
        view = View()
        view.begin()
        depth = [0]

        def nest(v):
            depth[0] += 1
            if depth[0] < 900:
                v.container(build=nest)
        try:
            view.container(build=nest)
        except RecursionError:
            pass
        view.end()
        view.paragraph("after", key="after")
        view.end()
        self.assertTrue(exists(view, "after"))
        self.assertGreater(depth[0], 10)

    def test_unbounded_nesting_under_a_raised_recursion_limit_raises(self):
        saved = sys.getrecursionlimit()
        sys.setrecursionlimit(1000000)
        self.addCleanup(sys.setrecursionlimit, saved)
        view = View()
        view.begin()

        def nest(v):
            v.container(build=nest)
        with self.assertRaises(RecursionError):
            view.container(key="top", build=nest)
        view.paragraph("after", key="after")
        view.end()
        self.assertFalse(inside(view, "top", "after"))
        self.assertTrue(exists(view, "after"))


class LeafTest(QuorvexTestCase):
    maxDiff = None

    def test_leaf_fragments(self):
        cases = GOLDEN_LEAVES
        for name, (builder, expected) in cases.items():
            with self.subTest(name=name):
                html, view = fragment_of(builder)
                self.assertEqual(html, expected)
                self.assertEqual(view.diagnostics(), [])

    def test_argument_conversion(self):
        view = View()
        for call in (lambda: view.tree_row("r", depth=2 ** 31), lambda: view.color_field("c", swatches="#fff"),
                     lambda: view.color_field("c", swatches=["#fff", 1]), lambda: view.icon_button(),
                     lambda: view.menu_meta(text=None), lambda: view.splitter(unknown=1)):
            with self.subTest(call=call):
                with self.assertRaises(TypeError):
                    call()
        a = view.menu_item("A", key="a")
        b = view.menu_item("A", key="a")
        self.assertIsNot(a, b)
        view.end()


GOLDEN_LEAVES = {
    'menu_item, label only': (lambda v: v.menu_item("Open"),
        '<div class="plx-menu__item"><span class="plx-menu__icon"></span><span class="plx-menu__label-text">Open</span></div>'),
    'menu_item, all parts': (lambda v: v.menu_item("Save", "save", "Ctrl+S", "save"),
        '<div data-qvx-name="save" class="plx-menu__item"><span class="plx-menu__icon"><i class="qxi qxi-save"></i></span><span class="plx-menu__label-text">Save</span><span class="plx-menu__shortcut">Ctrl+S</span></div>'),
    'menu_separator': (lambda v: v.menu_separator("sep"),
        '<div data-qvx-name="sep" class="plx-menu__sep"></div>'),
    'menu_brand with icon': (lambda v: v.menu_brand("App", "pellax", "brand"),
        '<div data-qvx-name="brand" class="plx-menubar__brand"><i class="qxi qxi-pellax"></i><span>App</span></div>'),
    'menu_brand without icon': (lambda v: v.menu_brand("App"),
        '<div class="plx-menubar__brand"><span>App</span></div>'),
    'menu_spacer': (lambda v: v.menu_spacer(),
        '<div class="plx-menubar__spacer"></div>'),
    'menu_meta': (lambda v: v.menu_meta("v1", "meta"),
        '<div data-qvx-name="meta" class="plx-menubar__meta">v1</div>'),
    'menu_button, menu-id form': (lambda v: v.menu_button("File", "m-file", "file"),
        '<button data-qvx-name="file" class="plx-menubar__item" type="button" data-plx-toggle="menu" data-plx-target="#m-file">File</button>'),
    'icon_button': (lambda v: v.icon_button("save", "ib"),
        '<button data-qvx-name="ib" class="plx-btn plx-btn--icon plx-btn--ghost" type="button"><i class="qxi qxi-save"></i></button>'),
    'toolbar_separator': (lambda v: v.toolbar_separator(),
        '<span class="plx-toolbar__sep"></span>'),
    'splitter, vertical by default': (lambda v: v.splitter(),
        '<div class="plx-splitter" data-plx-splitter="v" style="cursor:col-resize"></div>'),
    'splitter, horizontal': (lambda v: v.splitter(True, "sp"),
        '<div data-qvx-name="sp" class="plx-splitter plx-splitter--h" data-plx-splitter="h" style="cursor:row-resize"></div>'),
    'tree_row at depth 2 by keyword': (lambda v: v.tree_row("Row", depth=2, key="row"),
        '<div data-qvx-name="row" class="plx-tree__row" aria-selected="false" draggable="true" style="--depth:2"><span class="plx-tree__chevron plx-tree__chevron--open"></span><span class="plx-tree__label">Row</span></div>'),
    'tree_row selected': (lambda v: v.tree_row("Row", True),
        '<div class="plx-tree__row" aria-selected="true" draggable="true"><span class="plx-tree__chevron plx-tree__chevron--open"></span><span class="plx-tree__label">Row</span></div>'),
    'color_field, label only': (lambda v: v.color_field("C", key="c0"),
        '<label data-qvx-name="c0" class="plx-field" data-qvx-widget="color" data-value id="qvx-color-c0"><span class="plx-field__label">C</span><button class="plx-swatch plx-colorfield__chip" type="button" data-plx-toggle="menu" data-plx-target="#c0__picker" data-plx-placement="bottom" style="background:"></button><div class="plx-menu plx-menu--swatches" id="c0__picker" hidden data-qvx-colorfield="qvx-color-c0"></div></label>'),
    'color_field with swatches': (lambda v: v.color_field("C", "#112233", ["#ff0000", "#00ff00"], "cf"),
        '<label data-qvx-name="cf" class="plx-field" data-qvx-widget="color" data-value="#112233" id="qvx-color-cf"><span class="plx-field__label">C</span><button class="plx-swatch plx-colorfield__chip" type="button" data-plx-toggle="menu" data-plx-target="#cf__picker" data-plx-placement="bottom" style="background:#112233"></button><div class="plx-menu plx-menu--swatches" id="cf__picker" hidden data-qvx-colorfield="qvx-color-cf"><button class="plx-swatch plx-menu__item" type="button" data-plx-value="#ff0000" style="background:#ff0000"></button><button class="plx-swatch plx-menu__item" type="button" data-plx-value="#00ff00" style="background:#00ff00"></button></div></label>'),
    'color_field with a tuple': (lambda v: v.color_field("C", "#112233", ("#ff0000", "#00ff00"), "cf"),
        '<label data-qvx-name="cf" class="plx-field" data-qvx-widget="color" data-value="#112233" id="qvx-color-cf"><span class="plx-field__label">C</span><button class="plx-swatch plx-colorfield__chip" type="button" data-plx-toggle="menu" data-plx-target="#cf__picker" data-plx-placement="bottom" style="background:#112233"></button><div class="plx-menu plx-menu--swatches" id="cf__picker" hidden data-qvx-colorfield="qvx-color-cf"><button class="plx-swatch plx-menu__item" type="button" data-plx-value="#ff0000" style="background:#ff0000"></button><button class="plx-swatch plx-menu__item" type="button" data-plx-value="#00ff00" style="background:#00ff00"></button></div></label>'),
}

if __name__ == "__main__":
    unittest.main()
