"""Writes the layout reference pages that are a View's own export: each page is the document
View.to_html_document() gives for a small build, with the reference comments (window, hits) put
after the doctype. Run with the built module on the path, then generate.sh on the pages:

    PYTHONPATH=build/python python3.13 tools/reference/layout/view_pages.py
    tools/reference/layout/generate.sh tests/data/layout/view_toolbar_input.html

The tests load the same build's export and check that it is still the committed page.
Not run by the build or the tests.
"""

import pathlib

import _quorvex as q

ROOT = pathlib.Path(__file__).resolve().parents[3]


def toolbar_input(view):
    """A toolbar holding a button, a labelled empty text input and a button, then a paragraph."""

    def bar(v):
        v.button("Open", key="open")
        v.input("Filter", "", key="filter")
        v.button("Go", key="go")

    view.toolbar(key="bar", build=bar)
    view.paragraph("Below", key="below")


def dock_tree(view):
    """A docking workspace whose Files panel holds a virtual tree filling its pane (height: 100%)
    with fewer rows than the pane has room for, its first folder open."""
    rows = [("src", 0, True)] + [("file%d.cpp" % k, 1, False) for k in range(3)] + [("tests", 0, True)]
    tree = q.VirtualTreeProvider()
    tree.on_item_count(lambda: len(rows))
    tree.on_item_text(lambda i: rows[i][0])
    tree.on_depth(lambda i: rows[i][1])
    tree.on_is_expandable(lambda i: rows[i][2])
    tree.on_is_expanded(lambda i: i == 0)

    def files(v):
        v.virtual_tree("files", tree).attr("style", "height:100%")

    def declare(w):
        w.document(lambda d: d.text("Document"), "Document")
        w.dockpanel("Files", q.DockLocation.docked(q.Dock.Left, 240), files, "", "files")

    view.document_view("workspace", declare)


def dropdowns(view):
    """A toolbar holding a dropdown that shows its short first option and a button, then a
    dropdown that shows the longer of its two options."""

    def bar(v):
        v.dropdown("Show", ["All", "Vegetables", "Fruit"], "All", key="show")
        v.button("Go", key="go")

    view.toolbar(key="bar", build=bar)
    view.dropdown("Sort", ["Name", "Date added"], "Date added", key="sort")


PAGES = {
    "view_toolbar_input": (toolbar_input, "<!-- reference hits 150,16 250,16 300,16 -->"),
    "view_dock_tree": (dock_tree, "<!-- reference hits 100,60 100,200 100,400 500,200 -->"),
    "view_dropdowns": (dropdowns, "<!-- reference hits 60,16 120,16 -->"),
}


def export(build):
    view = q.View()
    view.begin(None)
    try:
        build(view)
    finally:
        view.end()
    return view.to_html_document()


def main():
    for name, (build, comments) in PAGES.items():
        html = export(build)
        doctype = "<!doctype html>"
        assert html.startswith(doctype)
        page = doctype + "\n" + comments + "\n" + html[len(doctype):]
        (ROOT / "tests/data/layout" / (name + ".html")).write_text(page)
        print("wrote tests/data/layout/" + name + ".html")


if __name__ == "__main__":
    main()
