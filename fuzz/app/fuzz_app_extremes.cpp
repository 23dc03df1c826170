// Hostile event values through an App's event path, without a window: pointer positions anywhere
// in the 32-bit range (near INT32_MIN and INT32_MAX among them), wheel steps that are NaN,
// infinite or huge, any key and key code, text and compositions of any bytes with any cursor and
// clause, and resizes to any size. Presses land on the page's controls (a textarea's grip, range
// inputs, knobs, a colour field, a splitter, a floating panel, dock tabs, scroll boxes) and drags
// go on to the extremes. Some blocks sit at about +-1e9 px. After every event the App does what
// its frame would (the rebuild asked for, then layout). The sanitizers are the oracle: no signed
// overflow, no float conversion out of range, no bad memory access; the block list keeps its
// pre-order.
//
// Input layout: byte 0 picks the page (bit 0: the View-built workspace, else the HTML page), the
// far blocks' place (bits 1-3) and the first size (bits 4-7); the rest is events, an operation
// byte followed by its argument bytes (see next_event).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app_fuzz_support.hpp"
#include "quorvex/dock.hpp"
#include "quorvex/view.hpp"

namespace {

using namespace quorvex;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Coordinates, sizes and composition indices worth hitting exactly.
constexpr int32_t kEdges[] = {kMin,       kMin + 1,   kMin + 2, kMin / 2, -1000000001, -1000000000, -16777216,
                              -65536,     -32769,     -32768,   -4096,    -2,          -1,          0,
                              1,          2,          4095,     32767,    32768,       65535,       16777216,
                              1000000000, 1000000001, kMax / 2, kMax - 2, kMax - 1,    kMax};

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kWheels[] = {std::numeric_limits<float>::quiet_NaN(),
                             -std::numeric_limits<float>::quiet_NaN(),
                             kInf,
                             -kInf,
                             std::numeric_limits<float>::max(),
                             -std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::denorm_min(),
                             1e30f,
                             -1e30f,
                             3e9f,
                             -3e9f,
                             1e9f,
                             -1e9f,
                             -0.0f};

// Where the far blocks sit: left and top, width and height.
struct Far {
  int64_t x, y, w, h;
};
constexpr Far kFar[] = {{-1000000000, -1000000000, 2000000000, 10},
                        {1000000000, 1000000000, 1000000000, 1000000000},
                        {-2000000000, 0, 100, 100},
                        {0, 2000000000, 100, 100},
                        {2147483647, 2147483647, 2147483647, 2147483647},
                        {-2147483648, -2147483648, 1, 1},
                        {1000000000, -1000000000, 300, 300},
                        {0, 0, 1000000000, 1000000000}};

// Layout sizes: a window may report any size from 1 up.
constexpr int32_t kSizes[] = {1, 2, 17, 200, 320, 640, 1280, 4096, 32767, 100000, 1000000, 16777216};

// The controls' layout, and the far blocks at the input's place.
std::string sheet(Far const& far) {
  std::string css =
      "body{margin:0;font:14px sans-serif}"
      "textarea{resize:both;width:120px;height:40px}"
      ".plx-slider{width:120px;height:16px}.plx-knob{display:inline-block;width:24px;height:24px}"
      ".plx-colorfield{width:100px;height:100px}.plx-color-square{width:80px;height:80px}"
      ".plx-hue-bar{width:80px;height:10px}"
      ".box{height:60px;overflow:auto}.tall{height:400px}"
      ".plx-dock{display:flex;width:300px;height:120px}.plx-dock>div{flex:1 1 0px;min-width:0}"
      ".plx-splitter{flex:0 0 5px!important;align-self:stretch}"
      ".plx-panel--floating{position:absolute;left:400px;top:40px;width:200px;height:120px}"
      ".plx-panel__resize-zones{position:absolute;left:0;top:0;right:0;bottom:0;z-index:3}"
      ".plx-panel__resize-zone{position:absolute}"
      ".plx-panel__resize-zone--se{right:0;bottom:0;width:12px;height:12px}"
      ".plx-panel__resize-zone--w{top:12px;bottom:12px;left:0;width:5px}"
      ".plx-dockpane__titlebar{display:flex;height:30px}"
      ".plx-dockpane{display:flex;flex-direction:column}.plx-dockpane__body{flex:1 1 0px}";
  css += ".far{position:absolute;left:" + std::to_string(far.x) + "px;top:" + std::to_string(far.y) +
         "px;width:" + std::to_string(far.w) + "px;height:" + std::to_string(far.h) +
         "px;box-shadow:" + std::to_string(far.x) + "px 0 40px 20px red}";
  css += ".far2{position:absolute;left:" + std::to_string(-far.x) + "px;top:" + std::to_string(-far.y) +
         "px;width:50px;height:50px;transform:translate(" + std::to_string(far.w) + "px,-" + std::to_string(far.h) +
         "px) scale(3)}";
  return css;
}

constexpr char kPage[] = R"(<!doctype html><html><body>
<textarea data-qvx-name=notes>a
b</textarea><input type=text data-qvx-name=name value="some text">
<input type=range min=0 max=10 value=3 data-qvx-name=level><input type=number data-qvx-name=num value=5>
<input type=number min=-5 max=5 data-qvx-name=bounded value=0>
<div class=plx-slider data-qvx-name=slide data-value=0.5><div class=plx-fader></div></div>
<div class=plx-knob data-qvx-name=knob data-value=2></div>
<div class=plx-colorfield data-qvx-name=color data-value="#336699"><div class=plx-color-square></div>
<div class=plx-hue-bar></div></div>
<div class=plx-dock><div id=a>left</div><div class=plx-splitter data-plx-splitter></div><div id=b>right</div></div>
<div class="plx-panel plx-panel--floating" data-plx-drag data-plx-dock-id=float>
<div class=plx-dockpane__titlebar data-plx-drag-handle>title</div><div class=plx-panel__resize-zones>
<div class="plx-panel__resize-zone plx-panel__resize-zone--se" data-dir=se></div>
<div class="plx-panel__resize-zone plx-panel__resize-zone--w" data-dir=w></div></div></div>
<div class=box><div class=tall>scroll me</div></div>
<p contenteditable>edit</p>
<textarea class=far data-qvx-name=far_notes>far</textarea><div class=far2><input type=range data-qvx-name=far_level></div>
<div class="far box" style="height:auto"><div class=tall>far scroll</div></div>
<div class=far><div class=far><textarea data-qvx-name=farther>x</textarea><div class=plx-dock><div>l</div>
<div class=plx-splitter data-plx-splitter></div><div>r</div></div></div></div>
</body></html>)";

// A workspace: a document with controls, a docked pane with two tabs, a floating panel.
void build_view(View& v) {
  v.document_view("ws", [](View& w) {
    w.document([](View& d) {
      d.textarea("Notes", "a\nb", 3, "notes");
      d.slider("Level", 3, 0, 10, "level");
      d.knob("Knob", 2, 0, 10, true, "knob");
      d.combo("Combo", 1.5, 0.5, "combo");
      d.colorfield("Colour", "#336699", "color");
      d.splitter(false, "split");
      d.textarea("Far", "far", 2, "far_notes").add_class("far");
    });
    DockHandle files = w.dockpanel("Files", DockLocation::docked(Dock::Left, 200), [](View& p) { p.text("files"); });
    w.dockpanel("Log", DockLocation::tab().in(files), [](View& p) { p.text("log"); });
    w.dockpanel("Tools", DockLocation::floating(DockCorner::TopLeft, {300, 40}, {200, 150}),
                [](View& p) { p.text("tools"); });
  });
}

// Bytes, and the values they stand for here.
class Reader : public fuzz::ByteReader {
 public:
  using ByteReader::ByteReader;
  int32_t raw32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    int32_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
  }
  // Mostly on the page (so that presses find controls), else an edge value or any value.
  int32_t coord(int32_t extent) {
    uint8_t const b = byte();
    if (b < 160) return int32_t(int64_t(b) * (std::min(extent, 2000) + 20) / 160 - 10);
    if (b < 240) return kEdges[(b - 160) % std::size(kEdges)];
    return raw32();
  }
  // Any int32, edges often.
  int32_t any32() {
    uint8_t const b = byte();
    if (b < 128) return int32_t(b) - 64;
    if (b < 224) return kEdges[(b - 128) % std::size(kEdges)];
    return raw32();
  }
  float wheel() {
    uint8_t const b = byte();
    if (b < 128) return float(int8_t(b << 1)) / 16;
    if (b < 224) return kWheels[(b - 128) % std::size(kWheels)];
    int32_t const bits = raw32();
    float out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
  }
};

Event next_event(Reader& in, Size& viewport) {
  uint8_t const op = in.byte();
  Event e;
  auto point = [&] {
    int32_t const x = in.coord(viewport.w);
    return Point{x, in.coord(viewport.h)};
  };
  e.shift = op & 0x20, e.ctrl = op & 0x40, e.alt = op & 0x80, e.super = (op & 0xe0) == 0xe0;
  switch (op % 10) {
    case 0: e.type = EventType::MouseMove, e.pos = point(); break;
    case 1: e.type = EventType::MouseDown, e.pos = point(), e.button = MouseButton(in.byte() % 3); break;
    case 2: e.type = EventType::MouseUp, e.pos = point(), e.button = MouseButton(in.byte() % 3); break;
    case 3:
      e.type = EventType::MouseWheel, e.pos = point();
      e.wheel_dx = in.wheel(), e.wheel_dy = in.wheel();
      break;
    case 4:
    case 5: {
      e.type = op % 10 == 4 ? EventType::KeyDown : EventType::KeyUp;
      uint8_t const k = in.byte();
      e.key = k < 200 ? Key(k % 53) : Key(uint16_t(in.any32()));
      e.key_code = in.any32();
      break;
    }
    case 6: e.type = EventType::TextInput, e.text = in.text(12); break;
    case 7:
      e.type = EventType::Composition, e.text = in.text(12);
      e.composition_cursor = in.any32(), e.composition_clause_begin = in.any32();
      e.composition_clause_end = in.any32();
      break;
    case 8: e.type = (op & 1) ? EventType::FocusLost : EventType::FocusGained; break;
    default: {
      e.type = EventType::Resize, e.pos = point();
      viewport = {kSizes[in.byte() % std::size(kSizes)], kSizes[in.byte() % std::size(kSizes)]};
      break;
    }
  }
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size < 1) return 0;
  App app(fuzz::headless_config());
  app.set_stylesheet(sheet(kFar[(data[0] >> 1) % std::size(kFar)]));
  if (data[0] & 1)
    app.set_view(build_view);
  else
    app.load_html(kPage), app.document().attach_script(DocumentScript::UiControls);
  Size viewport{kSizes[4 + (data[0] >> 4) % 4], kSizes[3 + (data[0] >> 4) % 4]};
  fuzz::settle(app, viewport);
  Reader in(data + 1, size - 1);
  for (int events = 0; !in.done() && events < 256; ++events) {
    app.dispatch(next_event(in, viewport));
    fuzz::settle(app, viewport);
    fuzz::check_blocks(app);
  }
  return 0;
}
