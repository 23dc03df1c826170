// The keyword table: value id -> name, and the case-insensitive lookup by name.
#include <algorithm>
#include <array>
#include <utility>

#include "css/values.hpp"
#include "values/value_parsing.hpp"

namespace quorvex::css {
namespace {

// The position in the array is the id, so each entry must stay in step with its kw constant;
// inserting one in the middle shifts all that follow. Other code also relies on runs of ids: 49 to
// 218 are the colour words, 52 to 199 match the named colour values one for one, and 219 to 228
// are the colour functions. An initializer that is too short still compiles and leaves empty names
// at the end. Names are stored in lower case because the lookup folds only its argument.
constexpr std::array<std::string_view, kw::kCount> kKeywordNames = {
    "_undef",                // 0
    "initial",               // 1
    "inherit",               // 2
    "unset",                 // 3
    "revert",                // 4
    "flex-start",            // 5
    "flex-end",              // 6
    "center",                // 7
    "space-between",         // 8
    "space-around",          // 9
    "stretch",               // 10
    "baseline",              // 11
    "auto",                  // 12
    "self-start",            // 13
    "self-end",              // 14
    "first",                 // 15
    "last",                  // 16
    "alphabetic",            // 17
    "ideographic",           // 18
    "mathematical",          // 19
    "_length",               // 20
    "_percentage",           // 21
    "text-bottom",           // 22
    "text-top",              // 23
    "middle",                // 24
    "central",               // 25
    "hanging",               // 26
    "sub",                   // 27
    "thin",                  // 28
    "medium",                // 29
    "thick",                 // 30
    "none",                  // 31
    "hidden",                // 32
    "dotted",                // 33
    "dashed",                // 34
    "solid",                 // 35
    "double",                // 36
    "groove",                // 37
    "ridge",                 // 38
    "inset",                 // 39
    "outset",                // 40
    "super",                 // 41
    "top",                   // 42
    "bottom",                // 43
    "left",                  // 44
    "right",                 // 45
    "wavy",                  // 46
    "both",                  // 47
    "inline-start",          // 48
    "currentcolor",          // 49
    "transparent",           // 50
    "_hex",                  // 51
    "aliceblue",             // 52
    "antiquewhite",          // 53
    "aqua",                  // 54
    "aquamarine",            // 55
    "azure",                 // 56
    "beige",                 // 57
    "bisque",                // 58
    "black",                 // 59
    "blanchedalmond",        // 60
    "blue",                  // 61
    "blueviolet",            // 62
    "brown",                 // 63
    "burlywood",             // 64
    "cadetblue",             // 65
    "chartreuse",            // 66
    "chocolate",             // 67
    "coral",                 // 68
    "cornflowerblue",        // 69
    "cornsilk",              // 70
    "crimson",               // 71
    "cyan",                  // 72
    "darkblue",              // 73
    "darkcyan",              // 74
    "darkgoldenrod",         // 75
    "darkgray",              // 76
    "darkgreen",             // 77
    "darkgrey",              // 78
    "darkkhaki",             // 79
    "darkmagenta",           // 80
    "darkolivegreen",        // 81
    "darkorange",            // 82
    "darkorchid",            // 83
    "darkred",               // 84
    "darksalmon",            // 85
    "darkseagreen",          // 86
    "darkslateblue",         // 87
    "darkslategray",         // 88
    "darkslategrey",         // 89
    "darkturquoise",         // 90
    "darkviolet",            // 91
    "deeppink",              // 92
    "deepskyblue",           // 93
    "dimgray",               // 94
    "dimgrey",               // 95
    "dodgerblue",            // 96
    "firebrick",             // 97
    "floralwhite",           // 98
    "forestgreen",           // 99
    "fuchsia",               // 100
    "gainsboro",             // 101
    "ghostwhite",            // 102
    "gold",                  // 103
    "goldenrod",             // 104
    "gray",                  // 105
    "green",                 // 106
    "greenyellow",           // 107
    "grey",                  // 108
    "honeydew",              // 109
    "hotpink",               // 110
    "indianred",             // 111
    "indigo",                // 112
    "ivory",                 // 113
    "khaki",                 // 114
    "lavender",              // 115
    "lavenderblush",         // 116
    "lawngreen",             // 117
    "lemonchiffon",          // 118
    "lightblue",             // 119
    "lightcoral",            // 120
    "lightcyan",             // 121
    "lightgoldenrodyellow",  // 122
    "lightgray",             // 123
    "lightgreen",            // 124
    "lightgrey",             // 125
    "lightpink",             // 126
    "lightsalmon",           // 127
    "lightseagreen",         // 128
    "lightskyblue",          // 129
    "lightslategray",        // 130
    "lightslategrey",        // 131
    "lightsteelblue",        // 132
    "lightyellow",           // 133
    "lime",                  // 134
    "limegreen",             // 135
    "linen",                 // 136
    "magenta",               // 137
    "maroon",                // 138
    "mediumaquamarine",      // 139
    "mediumblue",            // 140
    "mediumorchid",          // 141
    "mediumpurple",          // 142
    "mediumseagreen",        // 143
    "mediumslateblue",       // 144
    "mediumspringgreen",     // 145
    "mediumturquoise",       // 146
    "mediumvioletred",       // 147
    "midnightblue",          // 148
    "mintcream",             // 149
    "mistyrose",             // 150
    "moccasin",              // 151
    "navajowhite",           // 152
    "navy",                  // 153
    "oldlace",               // 154
    "olive",                 // 155
    "olivedrab",             // 156
    "orange",                // 157
    "orangered",             // 158
    "orchid",                // 159
    "palegoldenrod",         // 160
    "palegreen",             // 161
    "paleturquoise",         // 162
    "palevioletred",         // 163
    "papayawhip",            // 164
    "peachpuff",             // 165
    "peru",                  // 166
    "pink",                  // 167
    "plum",                  // 168
    "powderblue",            // 169
    "purple",                // 170
    "rebeccapurple",         // 171
    "red",                   // 172
    "rosybrown",             // 173
    "royalblue",             // 174
    "saddlebrown",           // 175
    "salmon",                // 176
    "sandybrown",            // 177
    "seagreen",              // 178
    "seashell",              // 179
    "sienna",                // 180
    "silver",                // 181
    "skyblue",               // 182
    "slateblue",             // 183
    "slategray",             // 184
    "slategrey",             // 185
    "snow",                  // 186
    "springgreen",           // 187
    "steelblue",             // 188
    "tan",                   // 189
    "teal",                  // 190
    "thistle",               // 191
    "tomato",                // 192
    "turquoise",             // 193
    "violet",                // 194
    "wheat",                 // 195
    "white",                 // 196
    "whitesmoke",            // 197
    "yellow",                // 198
    "yellowgreen",           // 199
    "accentcolor",           // 200
    "accentcolortext",       // 201
    "activetext",            // 202
    "buttonborder",          // 203
    "buttonface",            // 204
    "buttontext",            // 205
    "canvas",                // 206
    "canvastext",            // 207
    "field",                 // 208
    "fieldtext",             // 209
    "graytext",              // 210
    "highlight",             // 211
    "highlighttext",         // 212
    "linktext",              // 213
    "mark",                  // 214
    "marktext",              // 215
    "selecteditem",          // 216
    "selecteditemtext",      // 217
    "visitedtext",           // 218
    "rgb",                   // 219
    "rgba",                  // 220
    "hsl",                   // 221
    "hsla",                  // 222
    "hwb",                   // 223
    "lab",                   // 224
    "lch",                   // 225
    "oklab",                 // 226
    "oklch",                 // 227
    "color",                 // 228
    "inline-end",            // 229
    "block",                 // 230
    "inline",                // 231
    "inline-block",          // 232
    "flex",                  // 233
    "inline-flex",           // 234
    "grid",                  // 235
    "inline-grid",           // 236
    "table",                 // 237
    "table-row-group",       // 238
    "table-header-group",    // 239
    "table-footer-group",    // 240
    "table-row",             // 241
    "table-cell",            // 242
    "list-item",             // 243
    "run-in",                // 244
    "flow",                  // 245
    "flow-root",             // 246
    "ruby",                  // 247
    "contents",              // 248
    "inline-table",          // 249
    "table-column",          // 250
    "table-column-group",    // 251
    "table-caption",         // 252
    "ruby-base",             // 253
    "ruby-text",             // 254
    "ruby-base-container",   // 255
    "ruby-text-container",   // 256
    "row",                   // 257
    "column",                // 258
    "row-reverse",           // 259
    "column-reverse",        // 260
    "nowrap",                // 261
    "wrap",                  // 262
    "wrap-reverse",          // 263
    "_number",               // 264
    "content",               // 265
    "min-content",           // 266
    "max-content",           // 267
    "fit-content",           // 268
    "start",                 // 269
    "end",                   // 270
    "static",                // 271
    "relative",              // 272
    "absolute",              // 273
    "sticky",                // 274
    "fixed",                 // 275
    "ltr",                   // 276
    "rtl",                   // 277
    "content-box",           // 278
    "border-box",            // 279
    "serif",                 // 280
    "sans-serif",            // 281
    "cursive",               // 282
    "math",                  // 283
    "fantasy",               // 284
    "monospace",             // 285
    "system-ui",             // 286
    "emoji",                 // 287
    "fangsong",              // 288
    "xx-small",              // 289
    "x-small",               // 290
    "small",                 // 291
    "large",                 // 292
    "x-large",               // 293
    "xx-large",              // 294
    "xxx-large",             // 295
    "larger",                // 296
    "smaller",               // 297
    "normal",                // 298
    "ui-serif",              // 299
    "ui-sans-serif",         // 300
    "ui-monospace",          // 301
    "ui-rounded",            // 302
    "ultra-condensed",       // 303
    "extra-condensed",       // 304
    "condensed",             // 305
    "semi-condensed",        // 306
    "italic",                // 307
    "oblique",               // 308
    "bold",                  // 309
    "bolder",                // 310
    "lighter",               // 311
    "semi-expanded",         // 312
    "expanded",              // 313
    "extra-expanded",        // 314
    "ultra-expanded",        // 315
    "_angle",                // 316
    "manual",                // 317
    "loose",                 // 318
    "strict",                // 319
    "anywhere",              // 320
    "visible",               // 321
    "clip",                  // 322
    "scroll",                // 323
    "break-word",            // 324
    "match-parent",          // 325
    "justify",               // 326
    "justify-all",           // 327
    "inter-word",            // 328
    "inter-character",       // 329
    "mixed",                 // 330
    "upright",               // 331
    "sideways",              // 332
    "ellipsis",              // 333
    "capitalize",            // 334
    "underline",             // 335
    "overline",              // 336
    "line-through",          // 337
    "blink",                 // 338
    "uppercase",             // 339
    "lowercase",             // 340
    "full-width",            // 341
    "full-size-kana",        // 342
    "embed",                 // 343
    "isolate",               // 344
    "bidi-override",         // 345
    "isolate-override",      // 346
    "plaintext",             // 347
    "pre",                   // 348
    "pre-wrap",              // 349
    "break-spaces",          // 350
    "pre-line",              // 351
    "keep-all",              // 352
    "break-all",             // 353
    "horizontal-tb",         // 354
    "vertical-rl",           // 355
    "vertical-lr",           // 356
    "collapse",              // 357
    "sideways-rl",           // 358
    "sideways-lr",           // 359
    "force-end",             // 360
    "allow-end",             // 361
    "minimum",               // 362
    "maximum",               // 363
    "clear",                 // 364
    "region",                // 365
    "page",                  // 366
    "all",                   // 367
    "",                      // 368 unused
    "",                      // 369 unused
    "",                      // 370 unused
    "",                      // 371 unused
    "",                      // 372 unused
    "space-evenly",          // 373
};

// Names sorted for binary search; the "_" type markers and unused ids are left out.
struct KeywordIndex {
  // Each view points at the characters of a string literal named in the table, so the entries own
  // no text and stay valid for the whole run of the program. The id is carried along because
  // sorting by name loses the position that gave it.
  std::vector<std::pair<std::string_view, ValueId>> entries;
  // Derives the index from the table, so a new keyword has to be added in one place only and
  // becomes findable without further work here. Sorting happens at run time, once for each object
  // built, and keyword_by_name builds a single one.
  KeywordIndex() {
    // Starts at 1 because id 0 is the answer for "no such keyword". If it were indexed, a
    // successful lookup could not be told from a failed one.
    for (ValueId id = 1; id < kw::kCount; ++id) {
      std::string_view name = kKeywordNames[id];
      // The markers name kinds of value, such as "_length", not words a style sheet can use. With
      // them in the index, the identifier "_length" would be read as a keyword and its id taken
      // for the type of a real length. The empty test guards the access to name[0].
      if (!name.empty() && name[0] != '_') entries.emplace_back(name, id);
    }
    // Pairs compare by name first and by id only between equal names. The order is the plain
    // character order of string_view, the same one the search uses; the two must stay the same, or
    // lower_bound would miss names that are present.
    std::sort(entries.begin(), entries.end());
  }
};

}  // namespace

// Finds the id of a word in any mix of upper and lower case, or returns 0. The lookup does not
// know which property is being parsed: "wrap", "red" and "rgb" are all found, so each caller has
// to check that the id is one it accepts, as parse_flex_flow and read_color do. The work is one
// lowered copy of the name and a binary search, with no allocation once the index exists.
ValueId keyword_by_name(std::string_view name) {
  // Built by the first call and kept until the program ends. The language makes this
  // initialization safe when several threads arrive together, and the index is const afterwards,
  // so later lookups need no lock.
  static KeywordIndex const index;
  // Holds the lowered copy on the stack. Its size is also the limit on keyword length: the longest
  // name in the table, "lightgoldenrodyellow", has 20 characters, and a name of more than 32 could
  // be added to the table but would not be found.
  char buf[32];
  // The length has to be tested before the copy, as the loop below writes name.size() characters
  // into buf without a check of its own. A longer word cannot match a table name, so it gets the
  // same 0 as any unknown word.
  if (name.empty() || name.size() > sizeof buf) return 0;
  // Only the argument is folded, since the table is in lower case already: "Flex-Start" becomes
  // "flex-start" and is found as id 5. A capital letter in a table name would make that name
  // unreachable.
  for (size_t i = 0; i < name.size(); ++i) buf[i] = detail::ascii_lower(name[i]);
  // The length is passed because buf is not terminated. The view refers to this call's stack and
  // must not be kept; what leaves the function is an id.
  std::string_view key(buf, name.size());
  // The comparison looks at the name alone, so no made-up id is needed for the key. It gives the
  // first entry whose name is not less than the key, which need not be a match.
  auto it = std::lower_bound(index.entries.begin(), index.entries.end(), key,
                             [](auto const& e, std::string_view k) { return e.first < k; });
  // Both tests are needed. "zzz" sorts after the last name and yields the end iterator, which must
  // not be dereferenced; "flex-s" lands on "flex-start", which is the next name in order but not
  // an equal one. In either case the result is 0.
  return (it != index.entries.end() && it->first == key) ? it->second : 0;
}

// Not an exact inverse of keyword_by_name: for a marker id it returns the "_" name, which the
// lookup would not find, so code that writes CSS text should go through append_keyword, which
// filters those out. The view refers to the static table and the caller may keep it.
std::string_view keyword_name(ValueId id) {
  // Id 0 gives an empty view and not its table entry "_undef", so an unset value has no name. The
  // upper bound is tested before the array is indexed, because operator[] on std::array does no
  // checking by itself.
  return (id == 0 || id >= kw::kCount) ? std::string_view() : kKeywordNames[id];
}

}  // namespace quorvex::css
