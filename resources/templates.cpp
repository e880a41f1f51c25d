// Dialog templates of the program, one table per template id, as a resource
// script would hold them. A new template is defined here and its address
// added to kTemplates.
#include "resources/resources.h"

namespace corvane::res {
extern const DlgTemplate kMainWindowTemplate;  // dlg_main.cpp
extern const DlgTemplate kHomePageTemplate;    // dlg_main.cpp
extern const DlgTemplate kAboutTemplate;       // dlg_about.cpp
extern const DlgTemplate kAddBlockTemplate;    // dlg_settings.cpp
extern const DlgTemplate kSetGroupTemplate;    // dlg_lists.cpp

namespace {

// Ends with a null so the list may be empty while templates are being added.
const DlgTemplate* const kTemplates[] = {
    &kMainWindowTemplate,
    &kHomePageTemplate,
    &kAboutTemplate,
    &kAddBlockTemplate,
    &kSetGroupTemplate,
    nullptr,
};

}  // namespace

std::span<const DlgTemplate* const> DialogTemplates() {
  return {kTemplates, sizeof kTemplates / sizeof kTemplates[0] - 1};
}

}  // namespace corvane::res
