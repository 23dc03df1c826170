// Appended to a reference page by generate.sh. Once the page's fonts are loaded it replaces the
// body with one tab-separated record per line:
//   viewport <width> <height>
//   box <path> <tag> <x> <y> <width> <height>
// for the body and every element under it, in document order. The path is "body" followed by
// the index of each element among its parent's element children ("body/2/0"); the box is the
// border box in page coordinates.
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
    walk(document.body, 'body');
    const out = document.createElement('pre');
    out.id = 'out';
    out.textContent = lines.join('\n');
    document.body.replaceWith(document.createElement('body'));
    document.body.appendChild(out);
  });
})();
