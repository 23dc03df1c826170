"""Remote patches: the operation enum, patch records, the queue and its JSON text; and the enums
ViewTheme and WidgetKind."""

import json
import pickle
import unittest

from _quorvex import RemotePatch, RemotePatchOp, RemotePatchQueue, View, ViewTheme, WidgetKind
from quorvex_testing import QuorvexTestCase

OPS = [("CreateElement", 0, "create_element"), ("CreateText", 1, "create_text"), ("Remove", 2, "remove"),
       ("SetText", 3, "set_text"), ("SetAttribute", 4, "set_attr"), ("RemoveAttribute", 5, "remove_attr")]
THEMES = [("Plain", 0), ("Bootstrap", 1), ("Pellax", 2)]
KINDS = [("Root", 0), ("Container", 1), ("Text", 2), ("RawHtml", 3), ("Heading", 4), ("Panel", 5), ("Button", 6),
         ("Checkbox", 7), ("Slider", 8), ("Knob", 9), ("TextInput", 10), ("TextArea", 11), ("Dropdown", 12),
         ("ButtonGroup", 13), ("VirtualList", 14), ("Card", 15)]


def build(view, queue, builder):
    view.begin(queue)
    builder(view)
    view.end()


def record_fields(patch):
    return (patch.op, patch.id, patch.parent_id, patch.tag, patch.name, patch.value, patch.index)


class EnumTest(QuorvexTestCase):
    def test_members_and_values(self):
        for enum, members in ((RemotePatchOp, [(n, v) for n, v, _ in OPS]), (ViewTheme, THEMES), (WidgetKind, KINDS)):
            with self.subTest(enum=enum.__name__):
                self.assertEqual([(n, m.value) for n, m in enum.__members__.items()], members)
                for name, value in members:
                    member = getattr(enum, name)
                    self.assertEqual(member.name, name)
                    self.assertEqual(int(member), value)
                    self.assertEqual(enum(value), member)
                    self.assertEqual(hash(member), hash(value))
                    self.assertEqual(pickle.loads(pickle.dumps(member)), member)
                    self.assertEqual(repr(member), f"<{enum.__name__}.{name}: {value}>")

    def test_strict_equality_and_no_arithmetic(self):
        self.assertEqual(int(RemotePatchOp.RemoveAttribute), 5)
        self.assertEqual(RemotePatchOp(2), RemotePatchOp.Remove)
        self.assertNotEqual(RemotePatchOp.Remove, 2)
        self.assertNotEqual(ViewTheme.Bootstrap, RemotePatchOp.CreateText)  # same int, another enum
        self.assertEqual([1, 2, 3][RemotePatchOp.CreateText], 2)  # __index__
        with self.assertRaises(TypeError):
            RemotePatchOp.Remove + 1
        with self.assertRaises(TypeError):
            ViewTheme.Plain < ViewTheme.Pellax

    def test_values_outside_the_members(self):
        self.assertEqual(ViewTheme(7).value, 7)
        self.assertEqual(WidgetKind(-1).value, -1)
        for value in (2**31, -2**31 - 1):
            with self.assertRaises(TypeError):
                RemotePatchOp(value)

    def test_members_have_no_docstrings_of_their_own(self):
        for enum in (RemotePatchOp, ViewTheme, WidgetKind):
            self.assertTrue(enum.__doc__.lstrip().startswith("Members:"), enum.__doc__)


class QueueTest(QuorvexTestCase):
    def test_a_new_queue(self):
        queue = RemotePatchQueue()
        self.assertIs(queue.empty(), True)
        self.assertEqual(queue.size(), 0)
        self.assertEqual(queue.patches(), [])
        self.assertEqual(queue.to_json(), "[]")
        with self.assertRaises(TypeError):
            queue.size(1)

    def test_records_cannot_be_made_or_changed(self):
        with self.assertRaises(TypeError):
            RemotePatch()
        queue = RemotePatchQueue()
        build(View(), queue, lambda v: v.paragraph("a", key="p"))
        patch = queue.patches()[0]
        with self.assertRaises(AttributeError):
            patch.id = "x"
        with self.assertRaises(AttributeError):
            patch.extra = 1

    def test_reads_are_copies(self):
        queue = RemotePatchQueue()
        build(View(), queue, lambda v: v.paragraph("a", key="p"))
        patch = queue.patches()[0]
        self.assertIsNot(patch.op, patch.op)
        self.assertIsNot(queue.patches()[0], queue.patches()[0])
        kept = [record_fields(p) for p in queue.patches()]
        patches = queue.patches()
        queue.clear()
        self.assertTrue(queue.empty())
        self.assertEqual([record_fields(p) for p in patches], kept)  # records survive clear

    def test_the_fields_each_operation_fills(self):
        view, queue = View(), RemotePatchQueue()
        build(view, queue, lambda v: (v.paragraph("one", classes="c", key="p"), v.text("t", key="t")))
        first = queue.patches()
        p_id, t_id = first[0].id, first[2].id
        build(view, queue, lambda v: v.paragraph("", key="p"))
        got = [record_fields(p) for p in queue.patches()]
        ops = RemotePatchOp
        self.assertEqual(got, [
            (ops.CreateElement, p_id, "", "p", "", "", 0),
            (ops.SetText, p_id, "", "", "", "one", 0),
            (ops.CreateText, t_id, "", "", "", "", 1),
            (ops.SetText, t_id, "", "", "", "t", 0),
            (ops.SetAttribute, p_id, "", "", "data-qvx-name", "p", 0),
            (ops.SetAttribute, p_id, "", "", "class", "c", 0),
            (ops.SetAttribute, t_id, "", "", "data-qvx-name", "t", 0),
            # second pass: the text goes empty, the text node is not visited, the class goes
            (ops.SetText, p_id, "", "", "", "", 0),
            (ops.Remove, t_id, "", "", "", "", 0),
            (ops.RemoveAttribute, p_id, "", "", "class", "", 0),
        ])

    def test_json_follows_the_records(self):
        view, queue = View(), RemotePatchQueue()
        build(view, queue, lambda v: (v.paragraph("one", classes="c", key="p"), v.text("t", key="t")))
        build(view, queue, lambda v: v.paragraph("", key="p"))
        records = json.loads(queue.to_json())
        self.assertEqual(len(records), queue.size())
        names = {op: text for _, op, text in OPS}
        for record, patch in zip(records, queue.patches()):
            with self.subTest(record=record):
                self.assertEqual(record["op"], names[int(patch.op)])
                expected = {"op", "id", "index"}
                expected |= {k for k, v in (("parent", patch.parent_id), ("tag", patch.tag), ("name", patch.name),
                                            ("value", patch.value)) if v}
                self.assertEqual(set(record), expected)
                self.assertEqual(list(record)[:2], ["op", "id"])
                self.assertEqual(list(record)[-1], "index")
                self.assertEqual(record["index"], patch.index)
                if patch.op not in (RemotePatchOp.CreateElement, RemotePatchOp.CreateText):
                    self.assertEqual(record["index"], 0)
        emptied = [r for r in records if r["op"] == "set_text" and "value" not in r]
        self.assertEqual([set(r) for r in emptied], [{"op", "id", "index"}])
        self.assertIn('"op":"remove_attr"', queue.to_json())
        self.assertIn('"op":"set_attr"', queue.to_json())

    def test_escapes_byte_by_byte(self):
        cases = [
            ("\n", "\\n"), ("\t", "\\t"), ('"', '\\"'), ("\\", "\\\\"), ("\x01", "\\u0001"), ("\x08", "\\b"),
            ("\x0c", "\\f"), ("\r", "\\r"), ("\x1f", "\\u001f"), ("\x7f", "\x7f"), ("/", "/"),
            ("caf\u00e9 \u6f22", "caf\u00e9 \u6f22"),
        ]
        for text, written in cases:
            with self.subTest(text=text):
                queue = RemotePatchQueue()
                build(View(), queue, lambda v: v.paragraph(text, key="p"))
                self.assertIn(f',"value":"{written}","index":0}}', queue.to_json())
                self.assertEqual(json.loads(queue.to_json())[1]["value"], text)

    def test_invalid_utf8_reads_as_the_json_writes_it(self):
        # Each malformed sequence is one U+FFFD: a stray byte, a sequence cut short (also at the
        # end), overlong forms, surrogates, values past U+10FFFF.
        for raw in [b"a\xffb", b"\xe2\x82", b"\xe2\x82z", b"\xc0\xaf", b"\xe0\x80\xaf", b"\xed\xa0\x80",
                    b"\xf4\x90\x80\x80", b"\xf0\x9f\x98", b"ok \xc3\xa9 \x80\x80"]:
            with self.subTest(raw=raw):
                queue, view = RemotePatchQueue(), View()
                build(view, queue, lambda v: (v.paragraph(raw, key=b"p" + raw), v.element(raw, key="e")
                                              .attr(b"data-" + raw, raw)))
                records = json.loads(queue.to_json())
                patches = queue.patches()
                self.assertEqual([p.value for p in patches], [r.get("value", "") for r in records])
                self.assertEqual([p.id for p in patches], [r["id"] for r in records])
                self.assertEqual([p.parent_id for p in patches], [r.get("parent", "") for r in records])
                self.assertEqual([p.tag for p in patches], [r.get("tag", "") for r in records])
                self.assertEqual([p.name for p in patches], [r.get("name", "") for r in records])
                repaired = raw.decode("utf-8", "replace")
                self.assertIn(repaired, [p.value for p in patches])
                # The same text on the other paths out of the View.
                self.assertIn(">" + repaired + "</p>", view.to_html_fragment())
                self.assertIn(">" + repaired + "</p>", view.to_html_document())
                self.assertEqual(view.find_widget(b"p" + raw).name(), "p" + repaired)
                self.assertIn("Invalid tag name: " + repaired, view.diagnostics())

    def test_a_password_value_reads_empty_and_is_marked_secret(self):
        queue = RemotePatchQueue()
        view = View()
        build(view, queue, lambda v: (v.password("P", "hunter2", key="pw"), v.input("N", "shown", key="n")))
        view.find_widget("pw").attr("value", "hunter3")  # on the field's own element, outside a pass
        values = [(p.name, p.value, p.secret) for p in queue.patches() if p.name == "value"]
        self.assertEqual(values, [("value", "", True), ("value", "shown", False), ("value", "", True)])
        self.assertNotIn("hunter", queue.to_json())

    def test_passes_accumulate_until_clear(self):
        view, queue = View(), RemotePatchQueue()
        build(view, queue, lambda v: v.paragraph("a", key="p"))
        first = [record_fields(p) for p in queue.patches()]
        build(view, queue, lambda v: v.paragraph("b", key="p"))
        both = [record_fields(p) for p in queue.patches()]
        self.assertEqual(both[:len(first)], first)
        self.assertEqual(both[len(first):], [(RemotePatchOp.SetText, first[0][1], "", "", "", "b", 0)])
        queue.clear()
        self.assertEqual(queue.to_json(), "[]")


if __name__ == "__main__":
    unittest.main()
