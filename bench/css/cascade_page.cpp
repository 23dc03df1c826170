// Writes the cascade benchmark's document and stylesheet as one HTML page on standard output,
// so that a browser can style exactly what BM_AttachSheet attaches
// (tools/reference/cascade_timing.py). Usage: css_cascade_page [elements] [rules]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dom/dom.hpp"
#include "synthetic.hpp"

int main(int argc, char** argv) {
  using namespace quorvex;
  int const elements = argc > 1 ? std::atoi(argv[1]) : 100000;
  int const rules = argc > 2 ? std::atoi(argv[2]) : 2000;
  dom::DocumentPtr doc = css::bench::synthetic_document(elements);
  std::string page = "<!doctype html><html><head><template id=sheet>";
  page += css::bench::synthetic_sheet_rules(rules);
  page += "</template></head>";
  page += dom::inner_html(doc->document_element()).substr(std::string_view("<head></head>").size());
  page += "</html>\n";
  std::fwrite(page.data(), 1, page.size(), stdout);
  return 0;
}
