"""Virtual list and tree providers and the View's list builders: the providers' setters, how
their callbacks are called (queries answer neutral values after a Python exception and fail the
build on a result that does not convert; actions contain everything), the rows a build exports,
and how long the View keeps the providers and selections it was handed."""

import gc
import html.parser
import math
import sys
import unittest
import weakref

from _quorvex import (Axis, IndexSelection, SelectMod, View, VirtualListProvider, VirtualTreeProvider)
from quorvex_testing import QuorvexTestCase

ROW_ROLES = ("listitem", "treeitem")


class Row:
    def __init__(self, attrs):
        self.attrs = attrs
        self.text = ""
        self.checkbox = None  # None: no check box; else whether it is checked
        self.widgets = []  # data-qvx-name of the named widgets inside


class Rows(html.parser.HTMLParser):
    """The rows of the lists in an HTML fragment, and the lists' own attributes."""

    VOID = {"input", "img", "br", "hr", "meta", "link"}

    def __init__(self, text):
        super().__init__()
        self.rows, self.lists, self.stack = [], [], []
        self.after_list = []  # names of the widgets that follow a list at its own level
        self.feed(text)

    def current_row(self):
        for entry in reversed(self.stack):
            if isinstance(entry[1], Row):
                return entry[1]
        return None

    def handle_starttag(self, tag, attrs):
        a = {k: v or "" for k, v in attrs}  # an empty value exports as the bare name
        row = self.current_row()
        entry = None
        if a.get("role") in ROW_ROLES:
            entry = Row(a)
            self.rows.append(entry)
        elif a.get("data-qvx-widget") == "virtual-list":
            self.lists.append(a)
        elif row is not None and tag == "input" and a.get("type") == "checkbox":
            row.checkbox = "checked" in a
        if row is not None and a.get("data-qvx-name"):
            row.widgets.append(a["data-qvx-name"])
        if tag not in self.VOID:
            self.stack.append((tag, entry))

    def handle_endtag(self, tag):
        while self.stack:
            if self.stack.pop()[0] == tag:
                break

    def handle_data(self, data):
        row = self.current_row()
        if row is not None:
            row.text += data


def build(builder, view=None):
    view = view or View()
    view.begin()
    builder(view)
    view.end()
    return Rows(view.to_html_fragment()), view


def counting_list(count, **callbacks):
    p = VirtualListProvider().on_item_count(lambda: count).on_item_text(lambda i: f"row {i}")
    for name, fn in callbacks.items():
        getattr(p, name)(fn)
    return p


def indices(rows):
    return [int(r.attrs["data-index"]) for r in rows.rows]


class SetterTest(QuorvexTestCase):
    LIST_SETTERS = ["on_item_count", "on_item_size", "on_item_text", "on_build_item", "on_is_selected",
                    "on_activate", "on_is_checked", "on_set_checked"]
    TREE_SETTERS = ["on_item_count", "on_item_text", "on_depth", "on_is_expandable", "on_is_expanded", "on_toggle",
                    "on_is_selected", "on_activate", "on_is_checked", "on_set_checked"]

    def test_every_setter_returns_the_provider_itself(self):
        for cls, setters in ((VirtualListProvider, self.LIST_SETTERS), (VirtualTreeProvider, self.TREE_SETTERS)):
            p = cls()
            for name in setters:
                self.assertIs(getattr(p, name)(lambda *a: None), p, name)
            self.assertIs(p.default_item_size(30), p)
            self.assertIs(p.checkboxes(True), p)

    def test_the_tree_has_no_size_or_build_callbacks(self):
        for name in ("on_item_size", "on_build_item"):
            with self.assertRaises(AttributeError):
                getattr(VirtualTreeProvider(), name)

    def test_refused_arguments_leave_the_provider_unchanged(self):
        p = counting_list(3)
        for bad in (None, 5, "text"):
            with self.assertRaises(TypeError):
                p.on_item_count(bad)
        with self.assertRaises(TypeError):
            p.on_item_count(callback=lambda: 1)  # by position only
        with self.assertRaises(TypeError):
            p.default_item_size("12")
        with self.assertRaises(TypeError):
            p.on_item_count()
        rows, _ = build(lambda v: v.virtual_list("rows", p))
        self.assertEqual(indices(rows), [0, 1, 2])  # the first count still answers

    def test_default_item_size_takes_only_finite_sizes_above_zero(self):
        def row_style(size_calls):
            p = counting_list(2)
            for size in size_calls:
                p.default_item_size(size)
            rows, _ = build(lambda v: v.virtual_list("rows", p))
            return rows.rows[0].attrs["style"]
        for sizes, px in (([], 24), ([0], 24), ([-3], 24), ([math.nan], 24), ([math.inf], 24), ([32], 32),
                          ([32, 0, -1, math.nan], 32), ([12.5], 12.5)):
            self.assertEqual(row_style(sizes), f"height:{px:g}px;flex:0 0 {px:g}px", sizes)

    def test_replacing_a_callback_drops_the_previous_callable(self):
        def f(i):
            return "f"

        def g(i):
            return "g"
        held = sys.getrefcount(f)
        p = VirtualListProvider().on_item_count(lambda: 1).on_item_text(f)
        self.assertEqual(sys.getrefcount(f), held + 1)
        p.on_item_text(g)
        self.assertEqual(sys.getrefcount(f), held)
        rows, _ = build(lambda v: v.virtual_list("rows", p))
        self.assertEqual(rows.rows[0].text, "g")


class RowsTest(QuorvexTestCase):
    def test_a_long_list_exports_only_its_window_with_texts_and_selection(self):
        selected = {3, 50}
        p = counting_list(10_000, on_is_selected=lambda i: i in selected)
        rows, _ = build(lambda v: v.virtual_list("rows", p))
        # No viewport is known outside an App: the rows after the first visible one, 98 of them.
        self.assertEqual(indices(rows), list(range(98)))
        self.assertEqual([r.text for r in rows.rows[:3]], ["row 0", "row 1", "row 2"])
        self.assertEqual([i for i, r in enumerate(rows.rows) if r.attrs["aria-selected"] == "true"], [3, 50])
        self.assertEqual(rows.lists[0]["data-item-count"], "10000")
        self.assertEqual(rows.lists[0]["role"], "list")

    def test_axis_and_classes(self):
        p = counting_list(2)
        rows, _ = build(lambda v: v.virtual_list("rows", p))
        self.assertIn("qvx-virtual-list--vertical", rows.lists[0]["class"])
        rows, _ = build(lambda v: v.virtual_list("rows", p, Axis.Horizontal, "mine"))
        self.assertIn("qvx-virtual-list--horizontal", rows.lists[0]["class"])
        self.assertIn("mine", rows.lists[0]["class"].split())
        self.assertTrue(rows.rows[0].attrs["style"].startswith("width:24px"))

    def test_per_row_sizes_and_unusable_answers(self):
        sizes = {0: 10.0, 1: 0.0, 2: -5, 3: math.nan, 4: math.inf, 5: 1e300, 6: 7}
        p = counting_list(7, on_item_size=lambda i: sizes[i]).default_item_size(20)
        rows, _ = build(lambda v: v.virtual_list("rows", p))
        heights = [r.attrs["style"].split(";")[0] for r in rows.rows]
        self.assertEqual(heights, ["height:10px", "height:20px", "height:20px", "height:20px", "height:20px",
                                   "height:1000000px", "height:7px"])

    def test_checkboxes_and_checked_rows(self):
        p = counting_list(3, on_is_checked=lambda i: i == 1).checkboxes(True)
        rows, _ = build(lambda v: v.virtual_list("rows", p))
        self.assertEqual([r.checkbox for r in rows.rows], [False, True, False])
        p.checkboxes(False)
        rows, _ = build(lambda v: v.virtual_list("rows", p))
        self.assertEqual([r.checkbox for r in rows.rows], [None, None, None])

    def test_tree_rows_carry_depth_and_expansion(self):
        asked_expanded = []

        def expanded(i):
            asked_expanded.append(i)
            return i == 0
        t = (VirtualTreeProvider().on_item_count(lambda: 3).on_item_text(lambda i: f"node {i}")
             .on_depth(lambda i: [0, 1, 1][i]).on_is_expandable(lambda i: i != 2).on_is_expanded(expanded))
        rows, _ = build(lambda v: v.virtual_tree("tree", t, "mine"))
        self.assertEqual([r.attrs["role"] for r in rows.rows], ["treeitem"] * 3)
        self.assertEqual([r.attrs["data-depth"] for r in rows.rows], ["0", "1", "1"])
        self.assertEqual([r.attrs["aria-expanded"] for r in rows.rows], ["true", "false", ""])
        self.assertEqual([r.text for r in rows.rows], ["node 0", "node 1", "node 2"])
        self.assertEqual(asked_expanded, [0, 1])  # only expandable rows are asked
        self.assertIn("mine", rows.lists[0]["class"].split())

    def test_build_item_gets_the_view_itself_and_builds_into_the_row(self):
        seen = []

        def build_item(view, i):
            seen.append(view)
            view.button(f"B{i}", key=f"b{i}")
        p = counting_list(3, on_build_item=build_item)
        rows, view = build(lambda v: v.virtual_list("rows", p))
        self.assertTrue(all(v is view for v in seen))
        self.assertEqual([r.widgets for r in rows.rows], [["b0"], ["b1"], ["b2"]])
        self.assertEqual([r.text.strip() for r in rows.rows], ["B0", "B1", "B2"])  # not the item texts


class InvocationTest(QuorvexTestCase):
    def test_a_raising_count_builds_no_rows_and_reports(self):
        self.expect_unraisable = True

        def count():
            raise ValueError("no count")
        rows, _ = build(lambda v: v.virtual_list("rows", VirtualListProvider().on_item_count(count)))
        self.assertEqual(rows.rows, [])
        self.assertEqual([(u.exc_type, u.object) for u in self.unraisable], [(ValueError, "on_item_count")])

    def test_results_that_do_not_convert_fail_the_build(self):
        cases = [("on_item_count", lambda: -1), ("on_item_count", lambda: 2.5), ("on_item_count", lambda: "x"),
                 ("on_is_selected", lambda i: "x"), ("on_item_text", lambda i: 3),
                 ("on_item_size", lambda i: "x"), ("on_is_checked", lambda i: object())]
        for setter, fn in cases:
            with self.subTest(setter=setter):
                p = counting_list(3).checkboxes(True)
                getattr(p, setter)(fn)
                view = View()
                view.begin()
                with self.assertRaises(RuntimeError):
                    view.virtual_list("rows", p)
                view.button("After", key="after")  # lands beside the list, not in it
                view.end()
                rows = Rows(view.to_html_fragment())
                self.assertTrue(all("after" not in r.widgets for r in rows.rows))
                self.assertIn('data-qvx-name="after"', view.to_html_fragment())
        self.assertEqual(self.unraisable, [])

    def test_tree_results_that_do_not_convert_fail_the_build(self):
        for setter, fn in (("on_depth", lambda i: 2 ** 40), ("on_depth", lambda i: "1"),
                           ("on_is_expandable", lambda i: "yes")):
            with self.subTest(setter=setter):
                t = VirtualTreeProvider().on_item_count(lambda: 2)
                getattr(t, setter)(fn)
                with self.assertRaises(RuntimeError):
                    build(lambda v: v.virtual_tree("tree", t))

    def test_bool_queries_take_none_and_numeric_truth(self):
        answers = [None, 1, 0, 0.5, True, False]
        p = counting_list(len(answers), on_is_selected=lambda i: answers[i])
        rows, _ = build(lambda v: v.virtual_list("rows", p))
        self.assertEqual([r.attrs["aria-selected"] for r in rows.rows],
                         ["false", "true", "false", "true", "true", "false"])

    def test_raising_queries_answer_neutral_values(self):
        self.expect_unraisable = True

        def fails_on_one(value):
            def fn(i):
                if i == 1:
                    raise KeyError(i)
                return value
            return fn
        p = counting_list(3, on_item_text=fails_on_one("text"), on_is_selected=fails_on_one(True),
                          on_is_checked=fails_on_one(True), on_item_size=fails_on_one(30.0)).checkboxes(True)
        p.default_item_size(11)
        rows, _ = build(lambda v: v.virtual_list("rows", p))
        self.assertEqual([r.text for r in rows.rows], ["text", "", "text"])
        self.assertEqual([r.attrs["aria-selected"] for r in rows.rows], ["true", "false", "true"])
        self.assertEqual([r.checkbox for r in rows.rows], [True, False, True])
        self.assertEqual([r.attrs["style"].split(";")[0] for r in rows.rows], ["height:30px", "height:11px", "height:30px"])
        contexts = {u.object for u in self.unraisable}
        self.assertEqual(contexts, {"on_item_text", "on_is_selected", "on_is_checked", "on_item_size"})
        self.assertTrue(all(u.exc_type is KeyError for u in self.unraisable))

        t = (VirtualTreeProvider().on_item_count(lambda: 3).on_depth(fails_on_one(2))
             .on_is_expandable(fails_on_one(True)).on_is_expanded(fails_on_one(True)))
        rows, _ = build(lambda v: v.virtual_tree("tree", t))
        self.assertEqual([r.attrs["data-depth"] for r in rows.rows], ["2", "0", "2"])
        self.assertEqual([r.attrs["aria-expanded"] for r in rows.rows], ["true", "", "true"])

    def test_one_function_reports_under_one_name_in_both_providers(self):
        self.expect_unraisable = True

        def text(i):
            raise ValueError("text")
        build(lambda v: v.virtual_list("rows", VirtualListProvider().on_item_count(lambda: 1).on_item_text(text)))
        build(lambda v: v.virtual_tree("tree", VirtualTreeProvider().on_item_count(lambda: 1).on_item_text(text)))
        self.assertEqual([u.object for u in self.unraisable], ["on_item_text", "on_item_text"])

    def test_a_build_item_that_raises_keeps_what_it_built_and_later_rows_follow(self):
        self.expect_unraisable = True

        def build_item(view, i):
            view.button("one", key=f"one{i}")
            view.button("two", key=f"two{i}")
            if i == 1:
                raise RuntimeError("half built")
        p = counting_list(4, on_build_item=build_item)
        rows, _ = build(lambda v: v.virtual_list("rows", p))
        self.assertEqual([r.widgets for r in rows.rows], [[f"one{i}", f"two{i}"] for i in range(4)])
        self.assertEqual([(u.exc_type, u.object) for u in self.unraisable], [(RuntimeError, "on_build_item")])

    def test_a_callable_that_replaces_itself_keeps_running(self):
        p = counting_list(3)
        log = []

        def second(i):
            return f"second {i}"

        def first(i):
            p.on_item_text(second)  # destroys the function this call runs in
            gc.collect()
            log.append(i)
            return f"first {i}"
        p.on_item_text(first)
        rows, _ = build(lambda v: v.virtual_list("rows", p))
        self.assertEqual([r.text for r in rows.rows], ["first 0", "second 1", "second 2"])
        self.assertEqual(log, [0])


class BuilderArgumentsTest(QuorvexTestCase):
    def test_none_as_provider_or_axis_raises_an_empty_runtime_error(self):
        p = counting_list(1)
        for call in (lambda v: v.virtual_list("rows", None), lambda v: v.virtual_list("rows", p, None),
                     lambda v: v.virtual_tree("tree", None)):
            view = View()
            with self.assertRaises(RuntimeError) as caught:
                call(view)
            self.assertEqual(str(caught.exception), "")
            self.assertEqual(view.to_html_fragment(), "")  # nothing built

    def test_arguments_that_do_not_match(self):
        view = View()
        with self.assertRaises(TypeError):
            view.virtual_list(provider=counting_list(1))  # key has no default
        with self.assertRaises(TypeError):
            view.virtual_tree("tree", VirtualListProvider())
        with self.assertRaises(TypeError):
            view.virtual_list("rows", VirtualTreeProvider())
        with self.assertRaises(TypeError):
            view.virtual_list("rows", counting_list(1), 1)  # an int is no Axis
        for items in ("abc", b"abc", ["a", 1], ["a", b"b"], 5, None):
            with self.assertRaises(TypeError, msg=repr(items)):
                view.virtual_string_list("s", items)
        with self.assertRaises(TypeError):
            view.virtual_string_list("s", ["a"], "wide")
        with self.assertRaises(TypeError):
            view.virtual_string_list("s", ["a"], selection=5)
        self.assertEqual(view.to_html_fragment(), "")


class StringListTest(QuorvexTestCase):
    def test_defaults_and_converted_arguments(self):
        rows, _ = build(lambda v: v.virtual_string_list("s", ["a", "b", "c"]))
        self.assertEqual([r.text for r in rows.rows], ["a", "b", "c"])
        self.assertEqual(rows.rows[0].attrs["style"], "height:24px;flex:0 0 24px")
        self.assertEqual([r.checkbox for r in rows.rows], [None] * 3)
        self.assertIn("qvx-virtual-list--vertical", rows.lists[0]["class"])
        rows, _ = build(lambda v: v.virtual_string_list("s", ("x", "y"), 30, classes="mine"))
        self.assertEqual(rows.rows[0].attrs["style"], "height:30px;flex:0 0 30px")
        self.assertIn("mine", rows.lists[0]["class"].split())

    def test_selection_and_checks_come_from_index_selections(self):
        selection, checked = IndexSelection(), IndexSelection()
        selection.apply(1, SelectMod.Replace)
        checked.apply(2, SelectMod.Toggle)
        rows, _ = build(lambda v: v.virtual_string_list("s", ["a", "b", "c"], selection=selection, checked=checked))
        self.assertEqual([r.attrs["aria-selected"] for r in rows.rows], ["false", "true", "false"])
        self.assertEqual([r.checkbox for r in rows.rows], [False, False, True])

    def test_one_selection_may_serve_both_roles(self):
        both = IndexSelection()
        both.apply(0, SelectMod.Replace)
        rows, _ = build(lambda v: v.virtual_string_list("s", ["a", "b"], selection=both, checked=both))
        self.assertEqual([(r.attrs["aria-selected"], r.checkbox) for r in rows.rows], [("true", True), ("false", False)])


class LifetimeTest(QuorvexTestCase):
    def test_a_provider_lives_while_its_view_does(self):
        view = View()
        p = counting_list(3)
        alive = weakref.ref(p)
        for _ in range(100):  # the same provider in every pass
            build(lambda v: v.virtual_list("rows", p), view)
        del p
        gc.collect()
        self.assertIsNotNone(alive())
        del view
        gc.collect()
        self.assertIsNone(alive())

    def test_a_replaced_provider_dies_with_the_next_build(self):
        view = View()
        refs = []
        for _ in range(3):
            p = counting_list(2)
            refs.append(weakref.ref(p))
            build(lambda v: v.virtual_list("rows", p), view)
            del p
            gc.collect()
        self.assertEqual([r() is not None for r in refs], [False, False, True])

    def test_rebuilds_with_fresh_providers_keep_one_per_list(self):
        view = View()
        finalized = [0]
        for _ in range(10_000):
            p = counting_list(5)
            weakref.finalize(p, lambda: finalized.__setitem__(0, finalized[0] + 1))

            def page(v, p=p):
                v.virtual_list("a", p)
                v.virtual_list("b", p)
            build(page, view)
            del p
        gc.collect()
        self.assertEqual(finalized[0], 10_000 - 1)  # the last one is still in use

    def test_lists_of_one_key_under_different_parents_keep_their_own_providers(self):
        view = View()
        first, second = counting_list(1), counting_list(1)
        refs = [weakref.ref(first), weakref.ref(second)]

        def page(v):
            v.container(key="left", build=lambda v: v.virtual_list("rows", first))
            v.container(key="right", build=lambda v: v.virtual_list("rows", second))
        build(page, view)
        del first, second, page
        gc.collect()
        self.assertTrue(all(r() is not None for r in refs))
        del view
        gc.collect()
        self.assertTrue(all(r() is None for r in refs))

    def test_selections_live_with_the_view_and_none_lets_go(self):
        view = View()
        selection = IndexSelection()
        alive = weakref.ref(selection)
        build(lambda v: v.virtual_string_list("s", ["a"], selection=selection, checked=selection), view)
        del selection
        gc.collect()
        self.assertIsNotNone(alive())
        build(lambda v: v.virtual_string_list("s", ["a"]), view)  # the list no longer refers to it
        gc.collect()
        self.assertIsNone(alive())

    def test_a_provider_used_by_a_failed_build_is_kept_too(self):
        view = View()
        p = counting_list(1).on_item_text(lambda i: 5)  # does not convert
        alive = weakref.ref(p)
        view.begin()
        with self.assertRaises(RuntimeError):
            view.virtual_list("rows", p)
        view.end()
        del p
        gc.collect()
        self.assertIsNotNone(alive())


if __name__ == "__main__":
    unittest.main()
