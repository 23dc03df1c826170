// Run by the page chromium_timing.sh builds, after it defined `kPages` and `kThemePages` (page
// size -> the markup `bench_side_by_side --write-page` and `--write-theme-page` wrote) and
// `kRuns`. Each run loads one page into a fresh 1280 x 800 iframe and times, forcing style and
// layout by reading the body's height each time. On the first page:
//   load             document.open/write/close of the page, then the forced layout
//   width_change     the iframe 1280 -> 1000 px wide, and back (two samples a run)
//   restyle_named    body's class "dense" toggled on and off (descendant rules name it)
//   restyle_unnamed  body's class "idle" toggled on and off (no selector names it; 200 toggles
//                    timed together per sample)
// On the theme page (after its load, which is not reported):
//   theme_width_change  as width_change
//   theme_switch        body's class switched from "theme-1" to "theme-2" and back
//   theme_idle_layout   "idle" added beside the theme and taken away (as restyle_unnamed)
// and replaces the body with <pre id=out> holding "<operation>/<size>\t<median ms>" lines, and
// "elements/<size>\t<count>" and "theme_elements/<size>\t<count>" (every element parsed, to
// check the load was whole).
(function () {
  const median = (xs) => {
    const s = xs.slice().sort((a, b) => a - b);
    const m = s.length >> 1;
    return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
  };
  const kBatch = 200;
  const lines = [];
  // Times `batch` calls of `step`, each followed by a forced layout: the mean of one.
  const timed = (doc, batch, step) => {
    const t = performance.now();
    for (let b = 0; b < batch; ++b) {
      step();
      void doc.body.offsetHeight;
    }
    return (performance.now() - t) / batch;
  };
  // `prefix` names the page's operations; `classes` are the body's class changes timed after the
  // widths: [operation, the two class values written in turns, toggles per sample].
  const measure = (pages, prefix, classes, report_load) => {
    for (const size of Object.keys(pages)) {
      const html = pages[size];
      const samples = {};
      if (report_load) samples.load = [];
      samples[prefix + 'width_change'] = [];
      for (const [name] of classes) samples[name] = [];
      let elements = 0;
      for (let run = 0; run < kRuns; ++run) {
        const frame = document.createElement('iframe');
        frame.style.cssText = 'border:0;display:block;width:1280px;height:800px';
        document.body.appendChild(frame);
        void document.body.offsetHeight;
        const doc = frame.contentDocument;
        let t = performance.now();
        doc.open();
        doc.write(html);
        doc.close();
        void doc.body.offsetHeight;
        if (report_load) samples.load.push(performance.now() - t);
        elements = doc.body.getElementsByTagName('*').length;
        for (const width of [1000, 1280]) {
          frame.style.width = width + 'px';
          t = performance.now();
          void doc.body.offsetHeight;
          samples[prefix + 'width_change'].push(performance.now() - t);
        }
        // A toggle nothing depends on is far below the clock's 0.1 ms steps: those samples are
        // the mean of kBatch toggles timed together.
        // The page's body starts with the first value: every write changes it.
        for (const [name, values, batch] of classes) {
          let written = 0;
          for (let k = 0; k < 2; ++k)
            samples[name].push(timed(doc, batch, () => { doc.body.className = values[++written % 2]; }));
          if (written % 2) doc.body.className = values[0];
        }
        frame.remove();
      }
      for (const name of Object.keys(samples)) lines.push(name + '/' + size + '\t' + median(samples[name]).toFixed(4));
      lines.push(prefix + 'elements/' + size + '\t' + elements);
    }
  };
  measure(kPages, '', [['restyle_named', ['', 'dense'], 1], ['restyle_unnamed', ['', 'idle'], kBatch]], true);
  measure(kThemePages, 'theme_', [['theme_switch', ['theme-1', 'theme-2'], 1],
                                  ['theme_idle_layout', ['theme-1', 'theme-1 idle'], kBatch]], false);
  const out = document.createElement('pre');
  out.id = 'out';
  out.textContent = lines.join('\n');
  document.body.replaceWith(document.createElement('body'));
  document.body.appendChild(out);
})();
