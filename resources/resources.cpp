#include "resources/resources.h"

namespace corvane::res {

// The images need no call: the generated resource source is linked into every
// executable as an object file and registers itself at start.
void InstallResources() {
  for (const DlgTemplate* t : DialogTemplates())
    if (t) ui::RegisterDialogTemplate(t);
}

}  // namespace corvane::res
