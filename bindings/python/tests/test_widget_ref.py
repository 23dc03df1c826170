"""WidgetRef: reads, chained changes on live and stale references, attribute names that would
change the exported markup, lookups that resolve later, append and replace, and the lifetime of
click and change callables."""

import gc
import sys
import weakref

import unittest

from _quorvex import View, WidgetRef
from quorvex_testing import QuorvexTestCase


def built(builder, view=None):
    view = view or View()
    view.begin()
    try:
        builder(view)
    finally:
        view.end()
    return view


class ReadTest(QuorvexTestCase):
    def test_live_reads(self):
        refs = {}

        def page(v):
            refs["p"] = v.paragraph("Hello", key="p").attr("data-x", "1").attr("data-empty", "")
        view = built(page)
        r = refs["p"]
        self.assertTrue(r)
        self.assertTrue(r.valid())
        self.assertIsInstance(r.id(), int)
        self.assertGreater(r.id(), 0)
        self.assertEqual(r.name(), "p")
        self.assertEqual(r.text_value(), "Hello")
        self.assertEqual(r.attr_value("data-x"), "1")
        self.assertEqual(r.attr_value(name="data-missing", fallback="fb"), "fb")
        self.assertEqual(r.attr_value("data-empty", "fb"), "")  # present but empty: not the fallback
        self.assertTrue(r.has_attr("data-x"))
        self.assertFalse(r.has_attr("data-missing"))
        del view

    def test_stale_reads_after_the_view_dies(self):
        view = View()
        r = view.button("Go", key="go")
        ident = r.id()
        self.assertTrue(r)
        del view
        gc.collect()
        self.assertFalse(r)
        self.assertFalse(r.valid())
        self.assertEqual(r.id(), ident)
        self.assertEqual(r.name(), "go")
        self.assertEqual(r.attr_value("type"), "")
        self.assertEqual(r.attr_value("type", "fb"), "fb")
        self.assertEqual(r.text_value(), "")
        self.assertFalse(r.has_attr("type"))
        found = r.find_widget("x")
        self.assertFalse(found)
        self.assertEqual((found.id(), found.name()), (0, ""))

    def test_not_constructible_and_arguments(self):
        with self.assertRaises(TypeError):
            WidgetRef()
        r = View().button("b", key="b")
        for call in (lambda: r.attr(name="a", value="b"), lambda: r.on_click(None), lambda: r.on_click(5),
                     lambda: r.append("not callable"), lambda: r.text(3), lambda: r.on_change()):
            with self.subTest(call=call):
                with self.assertRaises(TypeError):
                    call()


class ChainTest(QuorvexTestCase):
    def test_mutators_return_the_receiver_on_live_and_stale_references(self):
        view = View()
        r = view.paragraph("x", key="p")
        view.end()
        self.assertIs(r.text("y").attr("a", "b"), r)
        for call in (lambda: r.named("q"), lambda: r.remove_attr("a"), lambda: r.selector("dark", "lighter"),
                     lambda: r.cls("c"), lambda: r.on_click(lambda: None), lambda: r.on_change(lambda s: None),
                     lambda: r.clear(), lambda: r.append(lambda v: None), lambda: r.replace(lambda v: None)):
            with self.subTest(call=call):
                self.assertIs(call(), r)
        self.assertEqual(r.text_value(), "y")
        del view
        gc.collect()
        self.assertIs(r.text("z").attr("a", "c"), r)
        self.assertEqual(r.text_value(), "")

    def test_chaining_leaves_no_extra_reference(self):
        view = View()
        r = view.paragraph("x", key="p")
        before = sys.getrefcount(r)
        for _ in range(5):
            r.text("y").attr("a", "b").cls("c").named("p")
        self.assertEqual(sys.getrefcount(r), before)

    def test_changes_reach_the_export(self):
        view = View()
        r = view.paragraph("x", classes="old more", key="p")
        view.end()
        r.cls("new").attr("data-k", "<v&\"").text("a<b")
        html = view.to_html_fragment()
        self.assertIn('class="new"', html)
        self.assertIn('data-k="&lt;v&amp;&quot;"', html)
        self.assertIn("a&lt;b", html)
        r.remove_attr("data-k")
        self.assertNotIn("data-k", view.to_html_fragment())


class AttributeNameTest(QuorvexTestCase):
    def test_names_that_would_inject_markup_are_refused_with_a_diagnostic(self):
        view = View()
        r = view.paragraph("x", key="p")
        view.end()
        before = view.to_html_fragment()
        for name in ("x onload=alert(1)", "a>b", "a\"", "a/b", "a=b", "", "a\tb", "a`b", "a'b", "a<b"):
            with self.subTest(name=name):
                view.clear_diagnostics()
                self.assertIs(r.attr(name, "v"), r)
                self.assertEqual(view.to_html_fragment(), before)
                self.assertEqual(view.diagnostics(), ["Invalid attribute name: " + name])
        view.clear_diagnostics()
        r.attr("data-ok", "1")
        r.remove_attr("on load")
        self.assertIn('data-ok="1"', view.to_html_fragment())
        self.assertEqual(view.diagnostics(), ["Invalid attribute name: on load"])

    def test_ordinary_names_pass(self):
        view = View()
        r = view.paragraph("x", key="p")
        for name in ("data-x", "aria-label", "xml:lang", "_a", "ÄÖ"):
            r.attr(name, "1")
            self.assertEqual(r.attr_value(name), "1")
        self.assertEqual(view.diagnostics(), [])


class FindWidgetTest(QuorvexTestCase):
    def test_view_lookup_resolves_once_the_widget_is_built(self):
        view = View()
        late = view.find_widget("x")
        self.assertFalse(late)
        self.assertEqual(late.name(), "x")
        built(lambda v: v.paragraph("hi", key="x"), view)
        self.assertTrue(late)
        self.assertEqual(late.text_value(), "hi")
        self.assertFalse(view.find_widget(""))

    def test_descendant_lookup(self):
        refs = {}

        def page(v):
            refs["box"] = v.container(key="box", build=lambda v: v.paragraph("in", key="inner"))
            v.paragraph("out", key="outer")
        view = built(page)
        box = refs["box"]
        self.assertEqual(box.find_widget("inner").text_value(), "in")
        missing = box.find_widget("later")
        self.assertFalse(missing)
        self.assertEqual(missing.name(), "later")
        box.append(lambda v: v.paragraph("new", key="later"))
        self.assertTrue(missing)
        self.assertEqual(missing.text_value(), "new")
        del view


class AppendTest(QuorvexTestCase):
    def test_append_inside_a_pass_is_refused(self):
        view, calls = View(), []
        view.begin()
        r = view.container(key="box")
        for op in ("append", "replace"):
            self.assertIs(getattr(r, op)(lambda v: calls.append(v)), r)
        view.end()
        self.assertEqual(calls, [])
        self.assertEqual(view.diagnostics(), ["Illegal WidgetRef::append during view generation",
                                              "Illegal WidgetRef::replace during view generation"])

    def test_append_and_replace_outside_a_pass(self):
        view, seen = View(), []
        r = view.container(key="box")
        view.end()

        def more(v):
            seen.append(v)
            v.paragraph("one", key="one")
        r.append(more)
        r.append(lambda v: v.paragraph("two", key="two"))
        self.assertIs(seen[0], view)  # the View's own Python object
        html = view.to_html_fragment()
        self.assertLess(html.index("one"), html.index("two"))
        r.replace(lambda v: v.paragraph("three", key="three"))
        html = view.to_html_fragment()
        self.assertNotIn("one", html)
        self.assertIn("three", html)

    def test_a_raising_builder_propagates(self):
        view = View()
        r = view.container(key="box")
        view.end()

        def broken(v):
            v.paragraph("half", key="half")
            raise KeyError("boom")
        with self.assertRaises(KeyError):
            r.append(broken)
        view.paragraph("after", key="after")  # the View builds on at the root
        view.end()
        self.assertIn("after", view.to_html_fragment())
        self.assertEqual(view.diagnostics(), [])

    def test_the_builder_is_not_kept(self):
        view = View()
        r = view.container(key="box")
        view.end()

        class Builder:
            def __call__(self, v):
                v.paragraph("x", key="x")
        b = Builder()
        gone = weakref.ref(b)
        r.append(b)
        del b
        gc.collect()
        self.assertIsNone(gone())


class CallbackLifetimeTest(QuorvexTestCase):
    def test_re_registering_frees_the_first_callable(self):
        view = View()
        r = view.button("b", key="b")

        class Handler:
            def __call__(self):
                pass
        first, second = Handler(), Handler()
        gone = weakref.ref(first)
        r.on_click(first)
        del first
        gc.collect()
        self.assertIsNotNone(gone())  # held by the View's table, not by the Python ref
        r.on_click(second)
        gc.collect()
        self.assertIsNone(gone())

    def test_callables_go_with_the_view_and_are_dropped_for_stale_refs(self):
        view = View()
        r = view.button("b", key="b")

        def noop(*args):
            pass

        class Handler:
            __call__ = noop
        h, c = Handler(), Handler()
        refs = weakref.ref(h), weakref.ref(c)
        r.on_click(h).on_change(c)
        self.assertIn('data-qvx-clickable="1"', view.to_html_fragment())
        del h, c, view
        gc.collect()
        self.assertEqual([w() for w in refs], [None, None])
        late = Handler()
        gone = weakref.ref(late)
        r.on_click(late)  # stale: released at once
        del late
        gc.collect()
        self.assertIsNone(gone())


if __name__ == "__main__":
    unittest.main()
