"""The View binding: construction and theme, selectors, the pinned framework version,
diagnostics, build passes with and without a patch queue, HTML export, builder identities and
what the lookups of a rebuild cost."""

import gc
import json
import re
import unittest

from _quorvex import RemotePatchOp, RemotePatchQueue, View, ViewTheme, WidgetRef
import _quorvex_entry_probe as probe
from quorvex_testing import QuorvexTestCase

ROOT_ID = 0xCBF29CE484222325
MASK = (1 << 64) - 1
KIND_CONTAINER, KIND_TEXT, KIND_RAW_HTML, KIND_HEADING = 1, 2, 3, 4
BINDINGS_SOURCE = b"bindings/python/src/quorvex_py.cpp"


def fnv1a(data, h=ROOT_ID):
    for byte in data:
        h = ((h ^ byte) * 0x100000001B3) & MASK
    return h


def u64(value):
    return (value & MASK).to_bytes(8, "little")


def keyed_element_id(kind, key, parent=ROOT_ID):
    return "qvx-%016x" % fnv1a(u64(parent) + u64(kind) + key.encode())


def build(view, queue, builder):
    view.begin(queue)
    try:
        builder(view)
    finally:
        view.end()


def creations(queue):
    return [p for p in queue.patches() if p.op in (RemotePatchOp.CreateElement, RemotePatchOp.CreateText)]


class ConstructionTest(QuorvexTestCase):
    def test_default_theme_is_pellax(self):
        pellax = View(ViewTheme.Pellax).to_html_document()
        self.assertEqual(View().to_html_document(), pellax)
        self.assertNotEqual(View(ViewTheme.Plain).to_html_document(), pellax)
        self.assertEqual(View(theme=ViewTheme.Bootstrap).to_html_document(),
                         View(ViewTheme.Bootstrap).to_html_document())

    def test_a_theme_outside_the_enum_builds_with_the_default_framework(self):
        view = View(ViewTheme(7))
        build(view, None, lambda v: v.paragraph("x", key="p"))
        self.assertIn(">x</p>", view.to_html_fragment())
        self.assertEqual(View(ViewTheme(7)).to_html_document(), View(ViewTheme.Bootstrap).to_html_document())

    def test_set_theme_applies_to_later_exports(self):
        view = View()
        view.set_theme(ViewTheme.Plain)
        self.assertEqual(view.to_html_document(), View(ViewTheme.Plain).to_html_document())
        with self.assertRaises(TypeError):
            view.set_theme(theme=ViewTheme.Plain)  # registered without a name
        with self.assertRaises(TypeError):
            view.set_theme(2)

    def test_no_other_arguments(self):
        for args in ((2,), ("Pellax",), (None,)):
            with self.subTest(args=args):
                with self.assertRaises(TypeError):
                    View(*args)

    def test_instances_take_no_new_attributes(self):
        with self.assertRaises(AttributeError):
            View().extra = 1

    def test_widget_ref_cannot_be_made_directly(self):
        with self.assertRaises(TypeError):
            WidgetRef()


class SettingsTest(QuorvexTestCase):
    def test_selector_returns_the_same_view(self):
        view = View()
        self.assertIs(view.selector("theme", "dark"), view)
        self.assertIs(view.selector("", "x"), view)  # invalid names are noted, not raised
        self.assertEqual(view.diagnostics(), ["Invalid selector name: "])
        self.assertIn("dark", view.to_html_document())
        self.assertNotIn("dark", View().to_html_document())
        with self.assertRaises(TypeError):
            view.selector(name="theme", value="dark")

    def test_framework_version_round_trip(self):
        view = View()
        self.assertEqual(view.framework_version(), "")
        view.set_framework_version("0.6.2")
        self.assertEqual(view.framework_version(), "0.6.2")
        view.set_framework_version(version="")
        self.assertEqual(view.framework_version(), "")
        self.assertIn("0.6.2", View.set_framework_version.__doc__)

    def test_diagnostics_are_a_copy(self):
        view = View()
        view.selector("", "a")
        first = view.diagnostics()
        first.append("mine")
        first[0] = "changed"
        self.assertEqual(view.diagnostics(), ["Invalid selector name: "])
        self.assertIsNot(view.diagnostics(), view.diagnostics())
        view.clear_diagnostics()
        self.assertEqual(view.diagnostics(), [])


class ExportTest(QuorvexTestCase):
    def test_an_empty_view(self):
        view = View()
        self.assertEqual(view.to_html_fragment(), "")
        page = view.to_html_document()
        self.assertIn('id="qvx-root"', page)
        self.assertTrue(page.endswith("</main></body></html>"), page[-80:])

    def test_a_pass_without_a_queue_builds_the_tree_and_records_nothing(self):
        queue = RemotePatchQueue()
        view = View()
        build(view, None, lambda v: (v.heading(2, "Title", key="h"), v.paragraph("a & b", classes="lead"),
                                     v.text("tail<")))
        fragment = view.to_html_fragment()
        self.assertRegex(fragment, r'<h2 [^>]*>Title</h2>')
        self.assertRegex(fragment, r'<p [^>]*class="lead"[^>]*>a &amp; b</p>')
        self.assertTrue(fragment.endswith("tail&lt;"), fragment)
        self.assertIn(fragment, view.to_html_document())
        self.assertTrue(queue.empty())

    def test_heading_levels_are_clamped(self):
        view = View(ViewTheme.Plain)
        build(view, None, lambda v: [v.heading(level, str(level), key=f"h{level}") for level in (-3, 0, 1, 6, 7, 9)])
        tags = re.findall(r"<(h\d)\b[^>]*>(-?\d)</h\d>", view.to_html_fragment())
        self.assertEqual(tags, [("h1", "-3"), ("h1", "0"), ("h1", "1"), ("h6", "6"), ("h6", "7"), ("h6", "9")])

    def test_builders_outside_a_pass_open_one(self):
        view = View()
        view.paragraph("loose")
        view.end()
        self.assertIn(">loose</p>", view.to_html_fragment())
        view.end()  # no pass: nothing happens
        self.assertIn(">loose</p>", view.to_html_fragment())


class BuilderArgumentTest(QuorvexTestCase):
    def test_builders_return_widget_refs_and_take_keywords(self):
        view = View()
        view.begin()
        refs = [view.heading(level=1, text="t", classes="c", key="h"), view.paragraph(text="p", key="p"),
                view.text(text="x", key="x")]
        view.end()
        self.assertTrue(all(type(r) is WidgetRef for r in refs))

    def test_arguments_that_do_not_convert(self):
        view = View()
        calls = [
            lambda: view.paragraph(1),
            lambda: view.paragraph(None),
            lambda: view.heading("1", "x"),
            lambda: view.heading(1.0, "x"),
            lambda: view.heading(2**31, "x"),
            lambda: view.text("x", key=3),
            lambda: view.begin(object()),
        ]
        for call in calls:
            with self.assertRaises(TypeError):
                call()
        self.assertEqual(view.to_html_fragment(), "")

    def test_bytes_pass_unchanged(self):
        view = View()
        build(view, None, lambda v: v.paragraph(b"caf\xc3\xa9", key=b"p"))
        self.assertIn(">caf\u00e9</p>", view.to_html_fragment())


class IdentityTest(QuorvexTestCase):
    def test_a_keyed_paragraph_has_the_fnv_identity(self):
        queue = RemotePatchQueue()
        build(View(), queue, lambda v: v.paragraph("a", key="p"))
        records = json.loads(queue.to_json())
        self.assertEqual(records[0], {"op": "create_element", "id": keyed_element_id(KIND_CONTAINER, "p"),
                                      "tag": "p", "index": 0})

    def test_keyless_identities_come_from_the_bindings_source(self):
        # Whatever the build path, the location a builder passes names the bindings source; its
        # line and column are the builder's own, shared with no other builder.
        def element_id(builder):
            queue, view = RemotePatchQueue(), View()
            build(view, queue, builder)
            made = creations(queue)
            return made[0].id if made else view.diagnostics()[0].rsplit(" ", 1)[1]  # raw HTML: noted only

        sites = {}
        for name, kind, builder in (("paragraph", KIND_CONTAINER, lambda v: v.paragraph("a")),
                                    ("heading", KIND_HEADING, lambda v: v.heading(1, "a")),
                                    ("text", KIND_TEXT, lambda v: v.text("a")),
                                    ("html", KIND_RAW_HTML, lambda v: v.html("<b>a</b>"))):
            target = element_id(builder)
            prefix = fnv1a(u64(ROOT_ID) + u64(kind) + BINDINGS_SOURCE)
            found = [(line, column) for line in range(1, 400) for column in range(1, 120)
                     if "qvx-%016x" % fnv1a(u64(line) + u64(column), prefix) == target]
            with self.subTest(builder=name):
                self.assertEqual(len(found), 1)
            sites[name] = found[0] if found else None
        self.assertEqual(len(set(sites.values())), 4, sites)

    def test_keyless_identities_are_stable_and_distinct(self):
        def page(v):
            v.paragraph("a")
            v.paragraph("b")
            v.heading(1, "h")
            v.text("t")
        first, second = RemotePatchQueue(), RemotePatchQueue()
        build(View(), first, page)
        build(View(), second, page)
        ids = [p.id for p in creations(first)]
        self.assertEqual(ids, [p.id for p in creations(second)])
        self.assertEqual(len(set(ids)), 4)  # the second keyless paragraph mixes in its position


class PassTest(QuorvexTestCase):
    def test_nested_begin_records_into_the_first_queue_only(self):
        view, q1, q2 = View(), RemotePatchQueue(), RemotePatchQueue()
        view.begin(q1)
        view.begin(q2)
        view.paragraph("a", key="p")
        view.end()
        view.paragraph("b", key="q")
        view.end()
        self.assertEqual([p.op for p in q1.patches()][:2], [RemotePatchOp.CreateElement, RemotePatchOp.SetText])
        self.assertEqual(len(creations(q1)), 2)
        self.assertTrue(q2.empty())

    def test_a_queue_deleted_mid_pass_drops_the_rest(self):
        view, queue = View(), RemotePatchQueue()
        view.begin(queue)
        view.paragraph("a", key="p")
        recorded = queue.size()
        self.assertGreater(recorded, 0)
        del queue
        gc.collect()
        view.paragraph("b", key="q")
        later = RemotePatchQueue()  # may take the freed slot: it must not receive the pass
        view.paragraph("c", key="r")
        view.end()
        self.assertTrue(later.empty())
        self.assertIn(">c</p>", view.to_html_fragment())

    def test_clear_between_queue_passes_recreates_the_same_ids(self):
        view, queue = View(), RemotePatchQueue()
        page = lambda v: (v.paragraph("a"), v.paragraph("b", key="k"), v.text("t"))
        build(view, queue, page)
        before = [p.id for p in creations(queue)]
        queue.clear()
        # The library tells the queue of the last pass about the removals, so a replayer does not
        # keep the old elements beside the new ones that take the same ids.
        view.clear()
        self.assertEqual([(p.op, p.id) for p in queue.patches()], [(RemotePatchOp.Remove, i) for i in before])
        queue.clear()
        build(view, queue, page)
        self.assertEqual([p.id for p in creations(queue)], before)
        self.assertNotIn(RemotePatchOp.Remove, [p.op for p in queue.patches()])

    def test_an_unchanged_rebuild_records_nothing(self):
        view, queue = View(), RemotePatchQueue()
        page = lambda v: [v.paragraph(str(i), key=f"p{i}") for i in range(20)]
        build(view, queue, page)
        queue.clear()
        build(view, queue, page)
        self.assertTrue(queue.empty())



class RawHtmlTest(QuorvexTestCase):
    def test_markup_goes_into_the_export_unescaped(self):
        view = View(ViewTheme.Plain)
        ref = None

        def page(v):
            nonlocal ref
            ref = v.html(markup="<b>bold & raw</b>", key="raw")
        build(view, None, page)
        self.assertIs(type(ref), WidgetRef)
        self.assertIn("<b>bold & raw</b>", view.to_html_fragment())
        self.assertEqual(view.diagnostics(), [])  # no queue: nothing to note
        self.assertIn("Append trusted raw HTML", View.html.__doc__)

    def test_a_queue_pass_records_nothing_for_it_and_notes_the_index_gap(self):
        view, queue = View(), RemotePatchQueue()
        build(view, queue, lambda v: (v.paragraph("a", key="a"), v.html("<hr>", key="raw"),
                                      v.paragraph("b", key="b")))
        self.assertNotIn("<hr>", queue.to_json())
        made = creations(queue)
        self.assertEqual([(p.tag, p.index) for p in made], [("p", 0), ("p", 2)])  # the raw node holds index 1
        self.assertEqual(len(view.diagnostics()), 1)
        self.assertTrue(view.diagnostics()[0].startswith(
            "Raw HTML is not sent as remote patches; later sibling indices count it: qvx-"), view.diagnostics())
        # Unchanged markup in a later pass is not noted again.
        queue.clear()
        build(view, queue, lambda v: (v.paragraph("a", key="a"), v.html("<hr>", key="raw"),
                                      v.paragraph("b", key="b")))
        self.assertTrue(queue.empty())
        self.assertEqual(len(view.diagnostics()), 1)

    def test_keyless_raw_html_gets_an_element_id(self):
        view = View()
        build(view, RemotePatchQueue(), lambda v: v.html("<i>x</i>"))
        self.assertRegex(view.diagnostics()[0].rsplit(" ", 1)[1], r"^qvx-[0-9a-f]{16}$")



class LookupCostTest(QuorvexTestCase):
    @staticmethod
    def rows(keys):
        def build(v):
            for key in keys:
                v.element("li", "row", key, lambda v: v.element("i", "c", "__c"))
        return lambda v: v.element("ul", "", "list", build)

    def test_rows_that_open_builders_cost_lookups_in_proportion_to_the_rows(self):
        n = 400
        cost = {}
        for scale in (1, 2):
            view, builder = View(), self.rows([f"row{i}" for i in range(n * scale)])
            for step in ("first build", "unchanged rebuild"):
                before = probe.view_lookup_steps(view)
                build(view, None, builder)
                cost[step, scale] = probe.view_lookup_steps(view) - before
        for step in ("first build", "unchanged rebuild"):
            with self.subTest(step):
                self.assertGreaterEqual(cost[step, 1], n)  # every row's builder looks its element up
                self.assertLessEqual(cost[step, 2], 2.5 * cost[step, 1], (cost[step, 1], cost[step, 2]))

if __name__ == "__main__":
    unittest.main()
