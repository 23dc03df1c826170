// Appended to a reference page by generate.sh. Once the page's fonts are loaded it replaces the
// body with one tab-separated record per line:
//   viewport <width> <height>
//   box <path> <tag> <x> <y> <width> <height>
// for the body and every element under it, in document order. The path is "body" followed by
// the index of each element among its parent's element children ("body/2/0"); the box is the
// border box in page coordinates. A page that names points to probe in a comment
// ("<!-- reference hits 300,200 25,170 -->") also gets, per point,
//   hit <x> <y> <path>
// the element the browser finds there (elementFromPoint): a path as above, "html" for the root
// element, "-" for none.
(function () {
  const script = document.currentScript;
  document.fonts.ready.then(() => {
    script.remove();
    const lines = ['viewport\t' + innerWidth + '\t' + innerHeight];
    const fixed = (v) => (Math.round(v * 100) / 100).toString();
    const walk = (element, path) => {
      const r = element.getBoundingClientRect();
      lines.push(['box', path, element.localName, fixed(r.x + scrollX), fixed(r.y + scrollY), fixed(r.width),
                  fixed(r.height)].join('\t'));
      if (getComputedStyle(element).overflowY !== 'visible') lines.push(['scroll', path, element.scrollHeight].join('\t'));
      Array.from(element.children).forEach((child, i) => walk(child, path + '/' + i));
    };
    const paths = new Map();
    const name = (element, path) => {
      paths.set(element, path);
      Array.from(element.children).forEach((child, i) => name(child, path + '/' + i));
    };
    name(document.body, 'body');
    const probes = [];
    const comments = document.createTreeWalker(document, NodeFilter.SHOW_COMMENT);
    while (comments.nextNode()) {
      const m = comments.currentNode.data.match(/reference hits ([0-9, ]+)/);
      if (m) probes.push(...m[1].trim().split(/ +/).map((p) => p.split(',').map(Number)));
    }
    const hits = probes.map(([x, y]) => {
      const e = document.elementFromPoint(x - scrollX, y - scrollY);
      return ['hit', x, y, !e ? '-' : e === document.documentElement ? 'html' : paths.get(e) || '-'].join('\t');
    });
    walk(document.body, 'body');
    lines.push(...hits);
    const out = document.createElement('pre');
    out.id = 'out';
    out.textContent = lines.join('\n');
    document.body.replaceWith(document.createElement('body'));
    document.body.appendChild(out);
  });
})();
