// Keeping the GL driver's libraries loaded: the loaded modules from the dynamic linker.
#include "gfx/driver_modules.hpp"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>

namespace quorvex::gfx {
namespace {

struct Listing {
  ModuleList* list;
  bool failed = false;
};

int add_module(dl_phdr_info* info, size_t, void* data) {
  auto* listing = static_cast<Listing*>(data);
  if (!info->dlpi_name || !*info->dlpi_name) return 0;  // the program itself
  try {
    listing->list->names.emplace_back(info->dlpi_name);
    return 0;
  } catch (...) {
    listing->failed = true;  // no exception crosses the dynamic linker
    return 1;
  }
}

}  // namespace

ModuleList loaded_modules() noexcept {
  ModuleList list;
  Listing listing{&list};
  dl_iterate_phdr(add_module, &listing);
  if (listing.failed) list.names.clear();
  return list;
}

int keep_modules_loaded_since(ModuleList const& before) noexcept {
  ModuleList const now = loaded_modules();
  int kept = 0;
  for (ModuleList::Name const& name : now.names) {
    if (std::find(before.names.begin(), before.names.end(), name) != before.names.end()) continue;
    // Already loaded: this only takes a reference and marks the module never to be unloaded.
    if (dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) ++kept;
  }
  return kept;
}

}  // namespace quorvex::gfx
