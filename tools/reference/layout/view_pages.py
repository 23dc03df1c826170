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


PAGES = {
    "view_toolbar_input": (toolbar_input, "<!-- reference hits 150,16 250,16 300,16 -->"),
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
