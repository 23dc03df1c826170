// The class and attribute names the framework's own code recognises in a page: the controls'
// parts the model writes values into, the hooks the hit test and the painter look for, and the
// data attributes the View's builders put on the markup for them. Builders and readers name them
// from here so the two cannot drift apart. Names that only style sheets read stay in the sheets.
#pragma once

#include <string_view>

namespace quorvex::names {

// ---- the framework widget library's classes ----

inline constexpr std::string_view kField = "plx-field";
inline constexpr std::string_view kFieldVec = "plx-field--vec";
inline constexpr std::string_view kFieldVecStacked = "plx-field--vec-stacked";
inline constexpr std::string_view kVec = "plx-vec";
inline constexpr std::string_view kVecStacked = "plx-vec--stacked";

inline constexpr std::string_view kCombo = "plx-combo";
inline constexpr std::string_view kComboValue = "plx-combo__value";
inline constexpr std::string_view kSlider = "plx-slider";
inline constexpr std::string_view kSliderFill = "plx-slider__fill";
inline constexpr std::string_view kSliderThumb = "plx-slider__thumb";
inline constexpr std::string_view kFader = "plx-fader";
inline constexpr std::string_view kKnob = "plx-knob";
inline constexpr std::string_view kKnobCap = "plx-knob__cap";
inline constexpr std::string_view kKnobValue = "plx-knob__value";
inline constexpr std::string_view kCheck = "plx-check";
inline constexpr std::string_view kCheckBox = "plx-check__box";
inline constexpr std::string_view kRadio = "plx-radio";
inline constexpr std::string_view kGrip = "plx-grip";

inline constexpr std::string_view kColorfield = "plx-colorfield";
inline constexpr std::string_view kColorfieldChip = "plx-colorfield__chip";
inline constexpr std::string_view kColorfieldHex = "plx-colorfield__hex";
inline constexpr std::string_view kColorfieldPickerChip = "plx-colorfield__picker-chip";
inline constexpr std::string_view kColorfieldPickerInput = "plx-colorfield__picker-input";
inline constexpr std::string_view kColorSquare = "plx-color-square";
inline constexpr std::string_view kColorSquareCursor = "plx-color-square__cursor";
inline constexpr std::string_view kHueBar = "plx-hue-bar";
inline constexpr std::string_view kHueBarCursor = "plx-hue-bar__cursor";

inline constexpr std::string_view kPopover = "plx-popover";
inline constexpr std::string_view kMenu = "plx-menu";
inline constexpr std::string_view kMenuSub = "plx-menu__sub";

// The docking workspace's resize grips, drop marks and drag ghosts.
inline constexpr std::string_view kPanelResizeZones = "plx-panel__resize-zones";
inline constexpr std::string_view kPanelResize = "plx-panel__resize";
inline constexpr std::string_view kPanelResizeZone = "plx-panel__resize-zone";
inline constexpr std::string_view kDrop = "plx-drop";
inline constexpr std::string_view kDockpaneTabGhost = "plx-dockpane__tab-ghost";

// Drop marks of tree rows and list items during a drag.
inline constexpr std::string_view kTreeRowDropInto = "plx-tree__row--drop-into";
inline constexpr std::string_view kTreeRowDropBefore = "plx-tree__row--drop-before";
inline constexpr std::string_view kTreeRowDropAfter = "plx-tree__row--drop-after";
inline constexpr std::string_view kListItemDropInto = "plx-list__item--drop-into";
inline constexpr std::string_view kListItemDropBefore = "plx-list__item--drop-before";
inline constexpr std::string_view kListItemDropAfter = "plx-list__item--drop-after";

// ---- the framework widget library's data attributes ----

inline constexpr std::string_view kAttrPrefix = "data-plx-";
inline constexpr std::string_view kAttrTarget = "data-plx-target";
inline constexpr std::string_view kAttrToggle = "data-plx-toggle";
inline constexpr std::string_view kAttrPlacement = "data-plx-placement";
inline constexpr std::string_view kAttrCombo = "data-plx-combo";
inline constexpr std::string_view kAttrKnob = "data-plx-knob";
inline constexpr std::string_view kAttrSlider = "data-plx-slider";
inline constexpr std::string_view kAttrColor = "data-plx-color";
inline constexpr std::string_view kAttrValue = "data-plx-value";
inline constexpr std::string_view kAttrBaseStyle = "data-plx-base-style";

// ---- the View's own (theme-neutral) names ----

inline constexpr std::string_view kQvxSelectMenu = "qvx-select__menu";
inline constexpr std::string_view kQvxKnobCap = "qvx-knob__cap";
inline constexpr std::string_view kQvxAttrKnob = "data-qvx-knob";
inline constexpr std::string_view kQvxAttrWidget = "data-qvx-widget";
// The input type a View text field was built with, on the field's own element.
inline constexpr std::string_view kQvxAttrType = "data-qvx-type";

}  // namespace quorvex::names
