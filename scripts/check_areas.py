#!/usr/bin/env python3
"""Refuses includes that cross the source tree's area boundaries.

Every folder under src/ belongs to one area, and an area may include the headers of the areas
listed for it below (always below it, never above): the engines see no framework header, the
document model sees no pass, layout no input dispatch, and so on. The build runs this over the
whole tree and fails on the first crossing; `--as AREA FILE...` checks files as if they belonged
to AREA (the build probe in tests/areas uses it).

Across areas only an area's face may be included: the few headers listed for it in FACES (the
document model's door to its implementation record is document_impl.hpp). Every other header of an
area is internal to it; a new crossing means adding the header to the face on purpose.

Public headers (include/quorvex/...) and the engines' headers are open to every framework area
(the CSS library refuses its internal headers itself); the engines include no framework header.
"""
import argparse
import os
import re
import sys

# The areas from the bottom up, and what each may include besides itself. Keep README.md's table
# of areas in step.
ALLOWED = {
    "engine": [],  # src/dom, src/css, src/flex, src/vg, src/gfx, src/window
    "core": [],
    "render": ["core"],
    "style": ["core", "render"],
    "paint": ["core", "render", "style"],
    "svg": ["core", "render", "style"],
    "document": ["core", "style"],
    "layout": ["core", "render", "style", "paint", "svg", "document"],
    "input": ["core", "render", "style", "paint", "svg", "document", "layout"],
    "tools": ["core", "render", "style", "paint", "svg", "document", "layout", "input"],
    "view": ["core", "render", "style", "paint", "svg", "document", "layout", "input", "tools"],
    "shell": ["core", "render", "style", "paint", "svg", "document", "layout", "input", "tools", "view"],
}

# What each area shows the areas above it, relative to the area's folder. Keep these short: a
# header belongs here when it is the interface other areas are meant to use, not for convenience.
FACES = {
    "core": [
        "ascii.hpp", "child_lists.hpp", "framework_names.hpp", "json_reader.hpp", "json_writer.hpp", "large_arrays.hpp",
        "pixel_math.hpp", "secret_values.hpp", "stacking.hpp", "trace.hpp",
    ],
    "render": ["display_list.hpp", "renderer_impl.hpp"],
    "style": [
        "box_rules.hpp", "css_number.hpp", "css_readers.hpp", "custom_properties.hpp",
        "font_faces.hpp", "generated_content.hpp", "keyframes.hpp", "number_list.hpp",
        "pseudo_rules.hpp", "rule_fills.hpp", "sheet_rules.hpp", "style_records.hpp",
        "style_resolver.hpp", "style_store.hpp", "style_table.hpp", "value_conversions.hpp",
    ],
    "paint": ["paint.hpp", "paint_driver.hpp", "text_paint.hpp"],
    "svg": ["svg.hpp", "svg_render.hpp"],
    "document": [
        "document_impl.hpp",
        "collect/element_text.hpp",
        "controls/control_values.hpp", "controls/live_controls.hpp", "controls/toggle_controls.hpp",
        "controls/vector_fields.hpp", "controls/transient_layers.hpp", "controls/choice_controls.hpp",
        "controls/colorfield.hpp", "controls/tree_controls.hpp",
        "docking/dock_drop.hpp", "docking/dock_gestures.hpp", "docking/dock_queries.hpp", "docking/dock_surgery.hpp",
        "docking/dock_tab_gestures.hpp", "docking/dock_trace.hpp",
        "frame/geometry.hpp", "frame/hit_test.hpp", "frame/scrollbars.hpp",
        "input/hover.hpp",
        "model/block.hpp", "model/blocks.hpp", "model/deferred_changes.hpp", "model/dom_access.hpp",
        "model/lookups.hpp", "model/weak_handles.hpp",
        "mutations/batch.hpp",
        "styles/rebuild.hpp", "styles/restyle.hpp", "styles/stylesheets.hpp",
        "text_edit/text_editing.hpp", "text_edit/text_layout.hpp",
    ],
    "layout": ["box_metrics.hpp", "layout.hpp"],
    "input": [],
    "tools": [],
    "view": ["flat_id_map.hpp", "handler_lookup.hpp", "shown_values.hpp", "tree_walk.hpp"],
    "shell": [],
}

# Longest prefix first: the painters and inline SVG are libraries of their own inside layout/.
PREFIXES = [
    ("framework/layout/paint/", "paint"),
    ("framework/layout/svg/", "svg"),
    ("framework/app/view/", "view"),
    ("framework/app/shell/", "shell"),
    ("framework/core/", "core"),
    ("framework/render/", "render"),
    ("framework/style/", "style"),
    ("framework/document/", "document"),
    ("framework/layout/", "layout"),
    ("framework/input/", "input"),
    ("framework/tools/", "tools"),
]
ENGINES = ("dom/", "css/", "flex/", "vg/", "gfx/", "window/")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def area_of(path):
    """The area of a path relative to src/ (a file or an include), or None outside the areas."""
    for prefix, area in PREFIXES:
        if path.startswith(prefix):
            return area
    if path.startswith("framework/"):
        # Files at the top of framework/ make the shared library out of all areas.
        return "unknown" if "/" in path[len("framework/"):] else None
    if path.startswith(ENGINES):
        return "engine"
    return None


def folder_of(area):
    return next(prefix for prefix, a in PREFIXES if a == area)


def in_face(target, other):
    return target[len(folder_of(other)):] in FACES[other]


def crossings(path, area, text):
    for match in INCLUDE.finditer(text):
        target = match.group(1)
        if "/" not in target:
            continue  # beside the including file
        other = area_of(target)
        if other is None or other == area or other == "engine":
            continue  # the engines sit below every framework area
        line = text.count("\n", 0, match.start()) + 1
        if other == "unknown":
            yield f"{path}:{line}: {target} is in no known area (add its folder to scripts/check_areas.py)"
        elif area == "engine" or other not in ALLOWED[area]:
            yield f"{path}:{line}: the {area} area may not include {target} (the {other} area is above it)"
        elif not in_face(target, other):
            yield f"{path}:{line}: {target} is internal to the {other} area (include its face, or add the header to FACES)"


def check_tree(src):
    problems = []
    for area, headers in FACES.items():
        for header in headers:
            if not os.path.isfile(os.path.join(src, folder_of(area), header)):
                problems.append(f"scripts/check_areas.py: the face of the {area} area lists {header}, which does not exist")
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".cpp", ".hpp", ".h", ".cc")):
                continue
            full = os.path.join(root, name)
            rel = os.path.relpath(full, src).replace(os.sep, "/")
            area = area_of(rel)
            if area is None:
                continue
            if area == "unknown":
                problems.append(f"{full}: in no known area (add its folder to scripts/check_areas.py)")
                continue
            with open(full, encoding="utf-8", errors="replace") as f:
                problems.extend(crossings(full, area, f.read()))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", help="the source tree to check (src/)")
    parser.add_argument("--as", dest="as_area", choices=sorted(ALLOWED), help="check FILES as this area")
    parser.add_argument("--stamp", help="touched when the check passes")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    problems = []
    if args.as_area:
        for name in args.files:
            with open(name, encoding="utf-8", errors="replace") as f:
                problems.extend(crossings(name, args.as_area, f.read()))
    if args.src:
        problems.extend(check_tree(args.src))
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        return 1
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
