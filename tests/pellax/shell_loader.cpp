/*
 * Gives tests the shell's bundle fallback as a plain callable.
 */
#include "shell_loader.hpp"

#include "framework/app/shell/assets.hpp"

namespace quorvex::test {

// The empty argument supplies no asset folders.
std::function<std::string(std::string_view)> shell_bundle_loader() { return detail::with_bundle_fallback({}); }

}  // namespace quorvex::test
