#!/usr/bin/env python3
"""Expected selector matches from Chromium, for tests/css/syntax/selector_table_test.cpp.

Builds a page that parses each test document with DOMParser, runs querySelectorAll for every
selector of the table and records the document-order indices of the matching elements (null for
a selector Chromium rejects), runs it in headless Chromium and writes
tests/data/selectors/chromium_selectors.json.

Usage: tools/reference/selector_matches.py [--chromium /usr/bin/chromium]
"""

import argparse
import html
import json
import os
import random
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUTPUT = os.path.join(ROOT, "tests", "data", "selectors", "chromium_selectors.json")

# ---- documents ------------------------------------------------------------------------------

STRUCTURE = """<!doctype html>
<html lang="en-US"><head><title>t</title><link rel="stylesheet" href="x.css"></head>
<body class="page" data-mode="Light">
<div id="main" class="box big" data-x="hello world" title="Hello" lang="EN-gb">
  <p class="first">one</p><p title="Greeting">two</p><span></span>
  <ul><li>a</li><li class="odd">b</li><li>c</li><li class="odd x">d</li><li>e</li></ul>
  <ol><li class="x">1</li><li>2</li><li class="x">3</li><li class="x">4</li></ol>
  <em><!-- c --></em><b> </b><i>t</i>
  <section><h2>h</h2><p id="intro">i</p><div><p>deep</p></div><p class="last">k</p></section>
  <a href="/x" id="link1">l</a><a name="anchor">n</a><a href="">empty</a>
  <map name="m"><area href="/a" alt="a"><area alt="b"></map>
  <div dir="RTL" id="rtl"><span lang="fr-CA">fr</span><bdi>b</bdi><div dir="ltr"><i>l</i></div></div>
  <div dir="auto"><b>שלום</b></div><div dir="auto">1 م x</div><bdi>א</bdi><div dir="auto"> </div>
  <div lang="de"><p lang="">none</p><p xml:lang="ja">x</p><span>d</span></div>
  <x-widget id="custom">c</x-widget><button is="x-button">b</button><unknownthing>u</unknownthing>
  <div contenteditable=""><p>edit</p><span contenteditable="false"><b>not</b></span></div>
  <div contenteditable="TRUE"><i>e</i></div>
  <svg id="pic" viewBox="0 0 10 10"><foreignObject><p>in svg</p></foreignObject>
    <linearGradient id="g"></linearGradient><g class="Shapes"><rect class="r"/><circle/></g></svg>
  <math><mi>x</mi></math>
</div>
</body></html>"""

FORMS = """<!doctype html>
<html><body>
<form id="f1">
  <input type="CHECKBOX" name="c1" checked id="cb1"><input type="checkbox" name="c2" id="cb2">
  <input type="radio" name="r" checked id="r1"><input type="radio" name="r" checked id="r2">
  <input type="radio" name="r" id="r3"><input type="radio" name="other" id="r4">
  <input type="Radio" id="r5"><input type="radio" name="solo" checked id="r6">
  <input type="text" required id="t1"><input type="text" readonly id="t2"><input id="t3" disabled>
  <input type="range" required id="range"><input type="hidden" required id="hid">
  <input type="email" placeholder="you@x" id="p1"><input type="text" placeholder="p" value="v" id="p2">
  <input type="text" placeholder="" id="p3"><input type="number" placeholder="n" value="" id="p4">
  <input type="checkbox" placeholder="p" id="p5">
  <textarea placeholder="t" id="ta1"></textarea><textarea placeholder="t" id="ta2">x</textarea>
  <textarea readonly id="ta3"></textarea>
  <input type="submit" id="s1"><button id="b1">b</button><button type="reset" id="b2">r</button>
  <button type="button" id="b3">x</button>
  <select id="sel1"><option id="o1">a</option><option id="o2">b</option></select>
  <select id="sel2"><option id="o3" disabled>a</option><option id="o4">b</option></select>
  <select id="sel3"><option id="o5" selected>a</option><option id="o6" selected>b</option></select>
  <select id="sel4" multiple><option id="o7" selected>a</option><option id="o8" selected>b</option>
    <option id="o9">c</option></select>
  <select id="sel5" size="3"><option id="o10">a</option><option id="o11">b</option></select>
  <select id="sel6"><optgroup label="g" disabled><option id="o12">a</option></optgroup>
    <optgroup label="h"><option id="o13">b</option><option id="o14" disabled>c</option></optgroup></select>
  <select id="sel7" required><option id="o15" value="">none</option></select>
  <select id="sel8" disabled><option id="o16">a</option><optgroup label="i"><option id="o17">b</option></optgroup></select>
  <progress id="pr1"></progress><progress id="pr2" value="3" max="5"></progress>
</form>
<fieldset disabled id="fs1">
  <legend id="lg1"><input id="in-legend"><fieldset id="fs-in-legend"><input id="deep-legend"></fieldset></legend>
  <legend id="lg2"><input id="in-second-legend"></legend>
  <input id="in-fs"><div><button id="btn-fs">b</button><textarea id="ta-fs"></textarea></div>
  <fieldset id="fs-inner"><input id="in-inner"></fieldset>
  <select id="sel-fs"><option id="o-fs">x</option></select>
</fieldset>
<fieldset id="fs2"><input id="in-fs2"></fieldset>
<input type="radio" name="r" id="r7">
<datalist><option id="o-dl" selected>d</option><option id="o-dl2">e</option></datalist>
<option id="o-loose">loose</option>
</body></html>"""

QUIRKS = """<html><body>
<div id="Main" class="Box big"><p class="First">one</p><p id="SECOND" class="first">two</p>
<span class="BOX">s</span><table><tr><td class="Cell">c</td></tr></table></div>
</body></html>"""

LIMITED_QUIRKS = """<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">
<html><body><div id="Main" class="Box"><p class="first">one</p></div></body></html>"""


def generated_document(seed):
    """A random tree of common elements with random classes, ids and attributes."""
    rnd = random.Random(seed)
    tags = ["div", "p", "span", "ul", "li", "a", "section", "em", "b", "article"]
    classes = ["a", "b", "c", "d", "A"]
    counter = [0]

    def element(depth):
        tag = rnd.choice(tags)
        attrs = []
        if rnd.random() < 0.6:
            picked = sorted(set(rnd.choice(classes) for _ in range(rnd.randint(1, 3))))
            attrs.append('class="%s"' % " ".join(picked))
        if rnd.random() < 0.15:
            counter[0] += 1
            attrs.append('id="e%d"' % counter[0])
        if rnd.random() < 0.25:
            attrs.append('data-k="%s"' % rnd.choice(["x", "x-y", "y z", "X", ""]))
        if tag == "a" and rnd.random() < 0.7:
            attrs.append('href="#%d"' % rnd.randint(0, 9))
        children = ""
        if depth < 6 and tag not in ("a", "b", "em"):
            for _ in range(rnd.randint(0, 4 if depth < 3 else 2)):
                children += element(depth + 1)
        elif rnd.random() < 0.5:
            children = "t"
        return "<%s%s>%s</%s>" % (tag, "".join(" " + a for a in attrs), children, tag)

    body = "".join(element(0) for _ in range(6))
    return "<!doctype html><html><body>%s</body></html>" % body


DOCUMENTS = [
    ("structure", STRUCTURE),
    ("forms", FORMS),
    ("quirks", QUIRKS),
    ("limited-quirks", LIMITED_QUIRKS),
    ("generated", generated_document(11)),
]

# ---- selectors -------------------------------------------------------------------------------

SELECTORS = [
    # types, universal, namespaces
    "div", "DIV", "p", "*", "*|p", "|p", "svg", "SVG", "foreignObject", "foreignobject", "FOREIGNOBJECT",
    "linearGradient", "lineargradient", "rect", "RECT", "g", "math", "MI", "x-widget", "X-WIDGET",
    # ids and classes
    "#main", "#Main", "#MAIN", ".box", ".Box", ".BOX", ".big.box", "#main.box", ".first", ".First",
    "#SECOND", "#second", ".Shapes", ".shapes", ".Cell", ".cell",
    # attributes
    "[data-x]", "[DATA-X]", "[data-x='hello world']", "[data-x=hello]", "[data-x~=world]", "[data-x~=wor]",
    "[data-x^=hell]", "[data-x$=rld]", "[data-x*='o w']", "[data-x='HELLO WORLD']", "[data-x='HELLO WORLD' i]",
    "[data-x='hello world' s]", "[title=hello]", "[title=hello i]", "[title=Hello]", "[lang|=en]", "[lang|=EN]",
    "[lang='en-gb']", "[lang=en-gb s]", "[dir=rtl]", "[dir=RTL]", "[dir=rtl s]", "[type=checkbox]",
    "[type=CHECKBOX]", "[type=checkbox s]", "[type=radio]", "input[type='RADIO']", "[data-mode=light]",
    "[data-mode=light i]", "[viewBox]", "[viewbox]", "[VIEWBOX]", "[class~=big]", "[class~='']", "[href]",
    "[href='']", "[href^='']", "[href$='']", "[href*='']", "[name|=c]", "[id^=o][id$='1']",
    # combinators
    "div p", "div > p", "p + p", "p ~ span", "li + li", "li ~ li.odd", "ul > li:first-child + li",
    "section p", "section > p", "body > div > p", "div div p", "section div p", ":not(ul) > li",
    "h2 ~ p", "h2 + p", "p ~ p", "svg p", "foreignObject > p", "svg > g > rect", "div * p", "li ~ *",
    # structural pseudo-classes
    ":root", ":scope", "html:root", ":scope > body", ":empty", "span:empty", "em:empty", "b:empty",
    "li:first-child", "li:last-child", "p:only-child", "i:only-child", "p:first-of-type", "p:last-of-type",
    "span:only-of-type", "li:nth-child(2n+1)", "li:nth-child(odd)", "li:nth-child(even)", "li:nth-child(-n+2)",
    "li:nth-child(3)", "li:nth-last-child(1)", "li:nth-last-child(2n)", "p:nth-of-type(2)",
    "li:nth-last-of-type(2)", "li:nth-child(0n+0)", "li:nth-child(n)", "li:nth-child( 2n + 1 )",
    "li:nth-child(2 of .x)", "li:nth-child(1 of .odd)", "li:nth-child(odd of .x, .odd)",
    "li:nth-last-child(1 of .x)", "li:nth-last-child(2 of :not(.x))", "li:nth-child(2 of li)",
    "li:nth-child(2 of)", "li:nth-child(of .x)", "li:nth-of-type(1 of .x)",
    # logical combinations
    ":is(ul, ol) > li", ":is(ol) > li", ":is(p, :foo)", ":is(:foo)", ":is()", ":is(p, ::before)",
    ":where(.odd)", ":where(p, 1x, span)", ":is(p, )", ":not(.first)", "p:not(.first)", ":not(:visited)",
    "a:not(:link)", ":not(:foo)", ":not(p, span)", ":not(div p)", ":not()", "li:not(:first-child):not(:last-child)",
    ":is(section, #rtl) p", ":is(div > p, li + li)", ":where(#main) p", ":is(:is(:is(li)))",
    "p:is(.first, .last)", ":-webkit-any(p, span)",
    # :has()
    "div:has(p)", "div:has(> p)", "ul:has(> li.odd)", "li:has(+ li.odd)", "li:has(~ .x)", "section:has(div p)",
    "div:has(> section > div)", ":has(> svg)", "p:has(em)", "div:has(.nope)", "body:has(#main)",
    "li:has(+ li + li.odd)", "ul:has(li:nth-child(5))", ":has(:has(p))", ":has()", "div:has(> p, > em)",
    "div:has(p, :foo)", "section:has(+ a)", "h2:has(~ div > p)", ":is(div:has(> p))", "div:not(:has(p))",
    # links
    ":link", ":any-link", "a:link", "a:visited", ":visited", "area:link", "link:link", ":-webkit-any-link",
    # forms
    ":checked", "input:checked", "option:checked", ":disabled", ":enabled", "input:disabled", "input:enabled",
    "fieldset:disabled", "fieldset:enabled", "option:disabled", "optgroup:disabled", "select:disabled",
    "button:enabled", "textarea:disabled", "div:enabled", ":required", ":optional", "select:required",
    ":read-only", ":read-write", "input:read-only", "p:read-write", "span:read-write", "i:read-write",
    ":placeholder-shown", ":default", ":indeterminate", "input:indeterminate", "progress:indeterminate",
    # other states
    ":hover", ":active", ":focus", ":focus-within", ":focus-visible", ":target", "p:not(:hover)",
    ":defined", "x-widget:defined", ":not(:defined)", "button:defined",
    ":lang(en)", ":lang(en-GB)", ":lang(EN)", ":lang(fr)", ":lang(de)", ":lang(ja)", ":lang('*-CA')",
    ":lang(en, de)", ":lang(fr-CA)", ":lang(\"en\")", ":lang(\\*-CA)", ":lang(en-\\*)", ":lang()",
    ":dir(rtl)", ":dir(ltr)", ":dir(foo)", ":dir()", ":dir(rtl, ltr)",
    # pseudo-elements and invalid forms
    "p::before", "p:before", "p::after", "::first-line", "p::marker", "p::bogus", "p::-webkit-scrollbar",
    "p::before span", "p::-webkit-scrollbar:hover", "p::marker:hover", "::selection:hover", "p::before.x",
    "p:bogus", "p, :bogus", ":nth-child(foo)", "a|p", "[", ".1", "#1a", "p,", ",p",
    "div >", "> p", "p:::before", "::before:hover",
]


def generated_selectors(seed, count):
    """Random compound and complex selectors over the generated document's names."""
    rnd = random.Random(seed)
    simples = ["div", "p", "span", "li", "a", "section", "*", ".a", ".b", ".c", ".A", "[data-k]",
               "[data-k=x]", "[data-k|=x]", "[data-k~=y]", ":first-child", ":last-child", ":nth-child(2n)",
               ":empty", ":not(.a)", ":is(.b, em)", ":has(> .c)", ":only-child", ":link", "#e1", "#e3"]
    combinators = [" ", " > ", " + ", " ~ "]
    out = []
    for _ in range(count):
        parts = []
        for i in range(rnd.randint(1, 4)):
            compound = "".join(rnd.choice(simples) for _ in range(rnd.randint(1, 2)))
            compound = re.sub(r"(?<=.)\*", "", compound)  # '*' only leads a compound
            if compound.startswith("*") and len(compound) > 1 and compound[1] not in ".[:#":
                compound = compound[1:]
            if i:
                parts.append(rnd.choice(combinators))
            parts.append(compound)
        out.append("".join(parts))
    return out


SELECTORS += generated_selectors(5, 120)

# ---- the page ----------------------------------------------------------------------------------

PAGE = """<!doctype html><html><body><script>
const documents = %s;
const selectors = %s;
const out = {documents: [], selectors: selectors};
for (const [name, source] of documents) {
  const doc = new DOMParser().parseFromString(source, "text/html");
  const all = Array.from(doc.getElementsByTagName("*"));
  const results = selectors.map(sel => {
    let found;
    try { found = doc.querySelectorAll(sel); } catch (e) { return null; }
    return Array.from(found).map(e => all.indexOf(e));
  });
  out.documents.push({name: name, html: source, mode: doc.compatMode, tags: all.map(e => e.localName),
                      results: results});
}
document.body.innerHTML = "<pre id=out></pre>";
document.getElementById("out").textContent = JSON.stringify(out);
</script></body></html>"""


def run_chromium(chromium, page_path):
    profile = tempfile.mkdtemp()
    cmd = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--user-data-dir=" + profile, "--dump-dom", "file://" + page_path]
    dom = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
    m = re.search(r'<pre id="out">(.*)</pre>', dom, re.S)
    if not m:
        sys.exit("no output from Chromium")
    return json.loads(html.unescape(m.group(1)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    args = parser.parse_args()
    with tempfile.NamedTemporaryFile("w", suffix=".html", delete=False) as f:
        f.write(PAGE % (json.dumps(DOCUMENTS), json.dumps(SELECTORS)))
        page = f.name
    result = run_chromium(args.chromium, page)
    result["generator"] = "tools/reference/selector_matches.py"
    result["browser"] = subprocess.run([args.chromium, "--version"], capture_output=True, text=True).stdout.strip()
    os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
    with open(OUTPUT, "w") as f:
        json.dump(result, f, indent=None, separators=(",", ":"))
        f.write("\n")
    print("wrote %s: %d documents, %d selectors" % (OUTPUT, len(result["documents"]), len(SELECTORS)))


if __name__ == "__main__":
    main()
