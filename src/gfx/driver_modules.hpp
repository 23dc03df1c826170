// Keeping the OpenGL driver's libraries loaded until the process exits.
//
// A GL driver is loaded with the first context and unloaded again when the window system
// closes its display (SDL_Quit does). Memory the driver keeps for the life of the process then
// looks leaked to LeakSanitizer, which by then cannot name the library either: the report can
// be neither read nor suppressed by library. A program checked for leaks lists the loaded
// modules before it makes its first context and keeps what came in with the context.
// Nothing here throws; failures only mean fewer modules are kept.
#pragma once

#include <string>
#include <vector>

#include "quorvex/memory.hpp"

namespace quorvex::gfx {

struct ModuleList {
  using Name = std::basic_string<char, std::char_traits<char>, mem::StdAllocator<char>>;
  std::vector<Name, mem::StdAllocator<Name>> names;  // paths of the loaded shared objects
};

// The shared objects loaded into the process now.
ModuleList loaded_modules() noexcept;

// Keeps every shared object loaded since `before` was taken until the process exits (its
// unloading becomes a no-op). Returns how many were kept.
int keep_modules_loaded_since(ModuleList const& before) noexcept;

}  // namespace quorvex::gfx
