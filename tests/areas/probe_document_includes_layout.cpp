// A build probe, never compiled: checked as a file of the document model, its include of a layout
// header must be refused; checked as a file of input dispatch, above layout, it must pass.
#include "framework/document/document_impl.hpp"
#include "framework/layout/layout.hpp"
#include "quorvex/document.hpp"
