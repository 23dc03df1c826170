// The UI thread's half of the developer tools: every waiting request gets exactly one answer,
// tagged with its connection serial so that answers for a connection that has gone are dropped.
//
// Document queries are not served yet: until the document model can be asked, every document
// request is answered with the "no document" error, which viewers already handle.
#include "framework/tools/tools.hpp"

namespace quorvex {
namespace detail {

std::string tools_answer_without_document(ToolsCommand const& command) {
  if (uint8_t(command.kind) > uint8_t(ToolsCommandKind::StylesheetText))
    return tools_error_message(command.id, kToolsUnknownMethod, "unknown method");
  return tools_error_message(command.id, kToolsNoDocument, "no document");
}

}  // namespace detail

void tools_pump() {
  if (!detail::tools_has_pending_commands()) return;
  std::vector<detail::ToolsCommand> commands;
  if (!detail::tools_take_commands(commands)) return;
  for (detail::ToolsCommand const& command : commands)
    detail::tools_push_response(command.serial, detail::tools_answer_without_document(command));
}

void tools_pump(Document&) { tools_pump(); }

}  // namespace quorvex
