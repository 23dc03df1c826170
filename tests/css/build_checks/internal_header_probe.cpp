// Must not compile: a target outside the CSS library reaching one of its internal headers
// through the source tree's include path. The test beside this file expects the refusal.
#include "css/values/value_parsing.hpp"
