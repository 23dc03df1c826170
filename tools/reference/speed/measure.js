// Run by the page chromium_timing.sh builds, after it defined `kPages` (page size -> the markup
// `bench_side_by_side --write-page` wrote) and `kRuns`. Each run loads one page into a fresh
// 1280 x 800 iframe and times, forcing style and layout by reading the body's height each time:
//   load             document.open/write/close of the page, then the forced layout
//   width_change     the iframe 1280 -> 1000 px wide, and back (two samples a run)
//   restyle_named    body's class "dense" toggled on and off (descendant rules name it)
//   restyle_unnamed  body's class "idle" toggled on and off (no selector names it; 200 toggles
//                    timed together per sample)
// and replaces the body with <pre id=out> holding "<operation>/<size>\t<median ms>" lines, and
// "elements/<size>\t<count>" (every element parsed, to check the load was whole).
(function () {
  const median = (xs) => {
    const s = xs.slice().sort((a, b) => a - b);
    const m = s.length >> 1;
    return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
  };
  const kBatch = 200;
  const lines = [];
  for (const size of Object.keys(kPages)) {
    const html = kPages[size];
    const samples = {load: [], width_change: [], restyle_named: [], restyle_unnamed: []};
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
      samples.load.push(performance.now() - t);
      elements = doc.body.getElementsByTagName('*').length;
      for (const width of [1000, 1280]) {
        frame.style.width = width + 'px';
        t = performance.now();
        void doc.body.offsetHeight;
        samples.width_change.push(performance.now() - t);
      }
      // A toggle nothing depends on is far below the clock's 0.1 ms steps: those samples are
      // the mean of kBatch toggles timed together.
      for (const [name, cls, batch] of [['restyle_named', 'dense', 1], ['restyle_unnamed', 'idle', kBatch]]) {
        for (let k = 0; k < 2; ++k) {
          t = performance.now();
          for (let b = 0; b < batch; ++b) {
            doc.body.classList.toggle(cls);
            void doc.body.offsetHeight;
          }
          samples[name].push((performance.now() - t) / batch);
        }
      }
      frame.remove();
    }
    for (const name of Object.keys(samples)) lines.push(name + '/' + size + '\t' + median(samples[name]).toFixed(4));
    lines.push('elements/' + size + '\t' + elements);
  }
  const out = document.createElement('pre');
  out.id = 'out';
  out.textContent = lines.join('\n');
  document.body.replaceWith(document.createElement('body'));
  document.body.appendChild(out);
})();
