// The application shell's resource loader over no asset folders: only its fallback to the
// compiled-in bundle answers. Kept in a file of its own because the shell's and the painter's
// headers each name a different ResourceLoader.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quorvex::test {

std::function<std::string(std::string_view)> shell_bundle_loader();

}  // namespace quorvex::test
