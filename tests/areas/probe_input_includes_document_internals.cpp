// A build probe, never compiled: input dispatch sits above the document model, yet it may include
// only the model's face; the block collector's header is internal to the model.
#include "framework/document/document_impl.hpp"
#include "framework/document/collect/collect.hpp"
